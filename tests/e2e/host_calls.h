// The host's side of the file selectors, with records laid out as the host
// lays them out (every other byte 0xFF, so stray writes show).
#pragma once

#include "host/records.h"
#include "tests/e2e/plugin_loader.h"

#include <array>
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
  opened.result = plugin.Call(39, &opened.fileRef, opened.record.data());
  opened.privateData = OpenRecord::privateData::Get(opened.record.data());
  return opened;
}

inline int32_t Close(const Plugin& plugin, FileRef& fileRef, void* privateData) {
  return plugin.Call(8, &fileRef, privateData);
}

inline int32_t Dispose(const Plugin& plugin, FileRef& fileRef, void* privateData) {
  return plugin.Call(9, &fileRef, privateData);
}

}  // namespace e2e
