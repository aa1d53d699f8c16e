// The host's side of the file selectors, with records laid out as the host
// lays them out (every other byte 0xFF, so stray writes show).
#pragma once

#include "host/records.h"
#include "tests/fixtures/audio_request.h"
#include "tests/e2e/plugin_loader.h"

#include <array>
#include <optional>
#include <string>

namespace e2e {

struct OpenedFile {
  int32_t result = 0;
  FileRef fileRef = 0;
  void* privateData = nullptr;
  std::array<uint8_t, 64> record{};
};

inline OpenedFile Open(const Plugin& plugin, const std::u16string& path, void* privateData = nullptr) {
  OpenedFile opened;
  opened.record.fill(0xFF);
  OpenRecord::filePath::Set(opened.record.data(), path.c_str());
  OpenRecord::privateData::Set(opened.record.data(), privateData);
  opened.fileRef = 12345;
  opened.result = plugin.Call(Selector::OpenFile, &opened.fileRef, opened.record.data());
  opened.privateData = OpenRecord::privateData::Get(opened.record.data());
  return opened;
}

inline int32_t Close(const Plugin& plugin, FileRef& fileRef, void* privateData) {
  return plugin.Call(Selector::CloseFile, &fileRef, privateData);
}

inline int32_t Dispose(const Plugin& plugin, FileRef& fileRef, void* privateData) {
  return plugin.Call(Selector::DisposePrivateData, &fileRef, privateData);
}

// GetFileInfo --------------------------------------------------------------

struct FileInfoCall {
  int32_t result = 0;
  std::array<uint8_t, 800> record{};
};

// GetFileInfo on a record of 0xFF bytes holding the private data and, when
// given, the channel index.
inline FileInfoCall GetFileInfo(const Plugin& plugin, void* privateData,
                                std::optional<int32_t> channelIndex = std::nullopt) {
  FileInfoCall call;
  call.record.fill(0xFF);
  FileInfoRecord::privateData::Set(call.record.data(), privateData);
  if (channelIndex) FileInfoRecord::infoChannelIndex::Set(call.record.data(), *channelIndex);
  call.result = plugin.Call(Selector::GetFileInfo, intptr_t{0},
                            reinterpret_cast<intptr_t>(call.record.data()));
  return call;
}

// Audio requests -----------------------------------------------------------

// ImportAudio, ResetSequentialAudio and ReadSequentialAudio,
// each with the host's ImportAudioRecord.
inline int32_t ImportAudio(const Plugin& plugin, fixtures::ImportAudioRequest& request) {
  return plugin.Call(Selector::ImportAudio, 0, reinterpret_cast<intptr_t>(request.record()));
}
inline int32_t ResetSequentialAudio(const Plugin& plugin, fixtures::ImportAudioRequest& request) {
  return plugin.Call(Selector::ResetSequentialAudio, 0,
                     reinterpret_cast<intptr_t>(request.record()));
}
inline int32_t ReadSequentialAudio(const Plugin& plugin, fixtures::ImportAudioRequest& request) {
  return plugin.Call(Selector::ReadSequentialAudio, 0,
                     reinterpret_cast<intptr_t>(request.record()));
}
// Frames from `start` (negative: continue) into `buffers`, one per output channel.
inline int32_t ImportFrames(const Plugin& plugin, void* privateData, int64_t start,
                            fixtures::ChannelBuffers& buffers) {
  fixtures::ImportAudioRequest request(start, buffers.frames(), buffers.pointers(), privateData);
  return ImportAudio(plugin, request);
}
inline int32_t ReadSequentialFrames(const Plugin& plugin, void* privateData,
                                    fixtures::ChannelBuffers& buffers) {
  fixtures::ImportAudioRequest request(0, buffers.frames(), buffers.pointers(), privateData);
  return ReadSequentialAudio(plugin, request);
}

}  // namespace e2e
