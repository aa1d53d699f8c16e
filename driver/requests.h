// The host's records, built as the host builds them: the fields it sets at
// their offsets (host/records.h), every other byte 0xFF so that a write the
// plug-in may not make shows, and a tail past the last field for the same
// reason.
#pragma once

#include "host/records.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace driver {

inline constexpr uint8_t kUntouched = 0xFF;
inline constexpr size_t kTail = 64;

template <size_t MinimumSize>
struct RecordBytes {
  RecordBytes() { bytes.fill(kUntouched); }
  void* data() { return bytes.data(); }
  const void* data() const { return bytes.data(); }
  // Whether every byte from `from` on is as the host left it.
  bool UntouchedFrom(size_t from) const {
    for (size_t i = from; i < bytes.size(); ++i) {
      if (bytes[i] != kUntouched) return false;
    }
    return true;
  }
  std::array<uint8_t, MinimumSize + kTail> bytes;
};

struct InitRequest : RecordBytes<InitRecord::minimumSize> {};

struct FormatRequest : RecordBytes<FormatRecord::minimumSize> {};

// `path` must live until OpenFile has returned: the plug-in copies it.
struct OpenRequest : RecordBytes<OpenRecord::minimumSize> {
  OpenRequest(const char16_t* path, void* privateData) {
    OpenRecord::filePath::Set(data(), path);
    OpenRecord::privateData::Set(data(), privateData);
  }
  void* privateData() const { return OpenRecord::privateData::Get(data()); }
};

struct FileInfoRequest : RecordBytes<FileInfoRecord::minimumSize> {
  // Without a channel index the field keeps the host's 0xFF bytes.
  FileInfoRequest(void* privateData, std::optional<int32_t> channelIndex) {
    FileInfoRecord::privateData::Set(data(), privateData);
    if (channelIndex) FileInfoRecord::infoChannelIndex::Set(data(), *channelIndex);
    before = bytes;
  }
  uint32_t channels() const { return FileInfoRecord::infoChannels::Get(data()); }
  float sampleRate() const { return FileInfoRecord::infoSampleRate::Get(data()); }
  uint32_t sampleType() const { return FileInfoRecord::infoSampleType::Get(data()); }
  int64_t frames() const { return FileInfoRecord::infoFrames::Get(data()); }
  // Whether no byte outside the fields the plug-in writes changed.
  bool OnlyItsFieldsWritten() const;

  std::array<uint8_t, FileInfoRecord::minimumSize + kTail> before;
};

struct ImportAudioRequest : RecordBytes<ImportAudioRecord::minimumSize> {
  ImportAudioRequest(int64_t start, uint32_t count, float* const* buffers, void* privateData) {
    ImportAudioRecord::startFrame::Set(data(), start);
    ImportAudioRecord::frameCount::Set(data(), count);
    ImportAudioRecord::channelBuffers::Set(data(), const_cast<float**>(buffers));
    ImportAudioRecord::privateData::Set(data(), privateData);
  }
  void* record() { return data(); }
  int64_t startFrame() const { return ImportAudioRecord::startFrame::Get(data()); }
  // Whether any byte past the record's fields changed.
  bool TailIntact() const { return UntouchedFrom(ImportAudioRecord::minimumSize); }
};

struct TrimCheckRequest : RecordBytes<TrimCheckRecord::minimumSize> {
  explicit TrimCheckRequest(void* privateData) {
    TrimCheckRecord::privateData::Set(data(), privateData);
  }
};

// The two records of a trim: frames [startFrame, startFrame + frameCount) of
// `source` into `destination`.
class TrimRequest {
 public:
  TrimRequest(const std::filesystem::path& source, const std::filesystem::path& destination,
              uint32_t startFrame, uint32_t frameCount, uint64_t trimRequested = 1)
      : TrimRequest(source.u16string(), destination.u16string(), startFrame, frameCount,
                    trimRequested) {}
  TrimRequest(std::u16string source, std::u16string destination, uint32_t startFrame,
              uint32_t frameCount, uint64_t trimRequested = 1)
      : sourcePath_(std::move(source)), destinationPath_(std::move(destination)) {
    TrimSourceRecord::sourcePath::Set(sourceRecord_.data(), sourcePath_.c_str());
    TrimRecord::trimRequested::Set(trimRecord_.data(), trimRequested);
    TrimRecord::startFrame::Set(trimRecord_.data(), startFrame);
    TrimRecord::frameCount::Set(trimRecord_.data(), frameCount);
    TrimRecord::destinationPath::Set(trimRecord_.data(), destinationPath_.c_str());
  }
  TrimRequest(const TrimRequest&) = delete;
  TrimRequest& operator=(const TrimRequest&) = delete;

  void* sourceRecord() { return sourceRecord_.data(); }
  void* trimRecord() { return trimRecord_.data(); }

 private:
  std::u16string sourcePath_;
  std::u16string destinationPath_;
  RecordBytes<TrimSourceRecord::minimumSize> sourceRecord_;
  RecordBytes<TrimRecord::minimumSize> trimRecord_;
};

}  // namespace driver
