// The per-file reader: what the header said about the stored samples, the one
// block held in memory, the delivery position and the channel map.
#pragma once

#include "audio/sample_type.h"

#include <cstdint>
#include <vector>

struct AudioHandler;

// Reads whole frames into `destination`; 0 on success, negative when the file
// service failed. `framesDelivered` receives the whole frames read.
using ReadFramesFn = int32_t (*)(void* context, AudioHandler& handler, int64_t startFrame,
                                 uint32_t framesWanted, uint8_t* destination,
                                 uint32_t& framesDelivered);

// Stored bytes of one block at most.
inline constexpr uint32_t kBlockBytes = 32768;
// Channels delivered together at most.
inline constexpr uint32_t kMaxOutputChannels = 6;

struct AudioHandler {
  explicit AudioHandler(uint32_t maxOutputChannelsCap) : maxOutputChannels(maxOutputChannelsCap) {}
  ~AudioHandler() { ClearDecodedBlock(); }
  AudioHandler(const AudioHandler&) = delete;
  AudioHandler& operator=(const AudioHandler&) = delete;

  void SetChannels(uint32_t source, uint32_t requested);
  void SelectSingleChannel(int32_t index);
  void ClearDecodedBlock() { decodedBlock.clear(); }

  int64_t TotalFrames() const { return totalFrames; }
  uint32_t SourceChannels() const { return sourceChannels; }
  uint32_t OutputChannels() const { return outputChannels; }
  int32_t DataOffset() const { return dataOffset; }
  int64_t Position() const { return position; }
  void SetPosition(int64_t frame) { position = frame; }
  void SetReadFrames(ReadFramesFn reader) { readFrames = reader; }

  int64_t totalFrames = -1;
  uint32_t sourceChannels = 0;
  uint32_t outputChannels = 0;
  uint32_t bytesPerSample = 2;
  SampleType sampleType = SampleType::Int16LE;
  int32_t dataOffset = -1;
  uint32_t blockFrames = 0xFFFFFFFFu;
  uint32_t blockSamples = 0xFFFFFFFFu;
  int64_t blockStart = -1;
  int64_t position = -1;
  std::vector<int32_t> channelMap;
  bool remapChannels = false;
  ReadFramesFn readFrames = nullptr;
  uint32_t maxOutputChannels;
  std::vector<uint8_t> rawBlock;
  std::vector<float> decodedBlock;
};
