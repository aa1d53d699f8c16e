// Each selector called as the host calls it, with the records of requests.h.
// `entry` is the plug-in's xImportEntry: loaded from the built library
// (PluginLibrary) or linked in process.
#pragma once

#include "driver/channels.h"
#include "driver/requests.h"
#include "host/entry_point.h"
#include "host/selector.h"

#include <cstdint>
#include <optional>
#include <string>

namespace driver {

template <typename T>
intptr_t Param(T* pointer) {
  return reinterpret_cast<intptr_t>(pointer);
}

inline int32_t Call(XImportEntryFn entry, Selector selector, intptr_t param1 = 0,
                    intptr_t param2 = 0) {
  return entry(static_cast<uint32_t>(selector), nullptr, param1, param2);
}

inline int32_t Init(XImportEntryFn entry, InitRequest& request) {
  return Call(entry, Selector::Init, Param(request.data()));
}
inline int32_t DescribeFormat(XImportEntryFn entry, uint32_t index, FormatRequest& request) {
  return Call(entry, Selector::DescribeFormat, intptr_t{index}, Param(request.data()));
}

// OpenFile: its answer, the FileRef and private data it leaves, the record.
struct OpenedFile {
  OpenedFile(const char16_t* path, void* earlier) : request(path, earlier) {}
  int32_t result = 0;
  FileRef fileRef = 0;
  void* privateData = nullptr;
  OpenRequest request;
};
// `privateData` that of an earlier open, or null; `fileRef` starts at a value
// the plug-in must overwrite.
OpenedFile Open(XImportEntryFn entry, const std::u16string& path, void* privateData = nullptr,
                FileRef fileRef = 12345);

inline int32_t Close(XImportEntryFn entry, FileRef& fileRef, void* privateData) {
  return Call(entry, Selector::CloseFile, Param(&fileRef), Param(privateData));
}
inline int32_t Dispose(XImportEntryFn entry, FileRef& fileRef, void* privateData) {
  return Call(entry, Selector::DisposePrivateData, Param(&fileRef), Param(privateData));
}

struct FileInfoCall {
  FileInfoCall(void* privateData, std::optional<int32_t> channelIndex)
      : request(privateData, channelIndex) {}
  int32_t result = 0;
  FileInfoRequest request;
};
FileInfoCall GetFileInfo(XImportEntryFn entry, void* privateData,
                         std::optional<int32_t> channelIndex = std::nullopt);

inline int32_t ImportAudio(XImportEntryFn entry, ImportAudioRequest& request) {
  return Call(entry, Selector::ImportAudio, 0, Param(request.record()));
}
inline int32_t ResetSequentialAudio(XImportEntryFn entry, ImportAudioRequest& request) {
  return Call(entry, Selector::ResetSequentialAudio, 0, Param(request.record()));
}
inline int32_t ReadSequentialAudio(XImportEntryFn entry, ImportAudioRequest& request) {
  return Call(entry, Selector::ReadSequentialAudio, 0, Param(request.record()));
}
// Frames from `start` (negative: continue) into `buffers`, one per output channel.
int32_t ImportFrames(XImportEntryFn entry, void* privateData, int64_t start,
                     ChannelBuffers& buffers);
int32_t ReadSequentialFrames(XImportEntryFn entry, void* privateData, ChannelBuffers& buffers);

inline int32_t CheckTrim(XImportEntryFn entry, TrimCheckRequest& request) {
  return Call(entry, Selector::CheckTrim, Param(request.data()));
}
inline int32_t TrimFile(XImportEntryFn entry, TrimRequest& request) {
  return Call(entry, Selector::TrimFile, Param(request.sourceRecord()),
              Param(request.trimRecord()));
}
// TrimFile of frames [start, start + count) of `source` into `destination`.
int32_t Trim(XImportEntryFn entry, const std::u16string& source, const std::u16string& destination,
             uint32_t start, uint32_t count);

}  // namespace driver
