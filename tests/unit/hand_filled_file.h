// A handler filled by hand as header interpretation fills it, over a
// temporary file of stored samples behind a header of 0xEE bytes, read
// through the plug-in's own frame reader.
#pragma once

#include "aiff/comm_chunk.h"
#include "audio/read_frames.h"
#include "host/zut_file.h"
#include "plugin/importer_private_data.h"
#include "tests/fixtures/temp_files.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace unit {

inline constexpr uint8_t kHeaderByte = 0xEE;

inline void FillHandler(AudioHandler& handler, uint32_t channels, SampleType type,
                        uint32_t bytesPerSample, int64_t totalFrames, int32_t dataOffset) {
  handler.totalFrames = totalFrames;
  handler.bytesPerSample = bytesPerSample;
  handler.SetChannels(channels, channels);
  handler.sampleType = type;
  aiff::CommChunk comm;
  comm.frameBytes = channels * bytesPerSample;
  handler.SetUpBlocks(comm);
  handler.dataOffset = dataOffset;
  handler.readFrames = ReadFramesCallback;
}

class HandFilledFile {
 public:
  // `totalFrames` -1: the whole frames that `samples` holds.
  HandFilledFile(uint32_t channels, SampleType type, uint32_t bytesPerSample,
                 const std::vector<uint8_t>& samples, int64_t totalFrames = -1,
                 uint32_t headerBytes = 54) {
    std::vector<uint8_t> bytes(headerBytes, kHeaderByte);
    bytes.insert(bytes.end(), samples.begin(), samples.end());
    fixtures::WriteFile(path_, bytes);
    privateData_.file = std::make_unique<ZUT::File>();
    privateData_.file->Create(
        fixtures::HostPath(path_), ZUT::FileAccessFlags::Read, ZUT::FileShareModeFlags::Read,
        ZUT::FileCreateDispositionFlags::OpenExisting, ZUT::FileAttributesFlags::Normal, false);
    privateData_.handler = std::make_unique<AudioHandler>(kMaxOutputChannels);
    const uint32_t frameBytes = channels * bytesPerSample;
    if (totalFrames < 0) totalFrames = frameBytes == 0 ? 0 : int64_t(samples.size() / frameBytes);
    FillHandler(*privateData_.handler, channels, type, bytesPerSample, totalFrames,
                static_cast<int32_t>(headerBytes));
  }

  ImporterPrivateData& privateData() { return privateData_; }
  AudioHandler& handler() { return *privateData_.handler; }

 private:
  fixtures::TempDir dir_;
  std::filesystem::path path_ = dir_ / "samples.bin";
  ImporterPrivateData privateData_;
};

// 32-bit big-endian samples whose value names frame and channel: frame f,
// channel c holds f * 16 + c, exact as a float for a million frames.
inline std::vector<uint8_t> NumberedInt32(uint32_t channels, uint32_t frames) {
  std::vector<uint8_t> bytes;
  for (uint32_t f = 0; f < frames; ++f) {
    for (uint32_t c = 0; c < channels; ++c) {
      const uint32_t value = f * 16 + c;
      for (int shift = 24; shift >= 0; shift -= 8)
        bytes.push_back(static_cast<uint8_t>(value >> shift));
    }
  }
  return bytes;
}

// What NumberedInt32 decodes to.
inline float Numbered(uint32_t frame, uint32_t channel) {
  return static_cast<float>(frame * 16 + channel) * 0x1p-31f;
}

}  // namespace unit
