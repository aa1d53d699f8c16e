// The built plug-in, loaded and driven as a host drives it: the library
// through the stand-in's loader, every request through xImportEntry with the
// host's records.
#pragma once

#include "entry/x_import_entry.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace bench {

class PluginLibrary {
 public:
  explicit PluginLibrary(const std::string& path);
  ~PluginLibrary();
  PluginLibrary(const PluginLibrary&) = delete;
  PluginLibrary& operator=(const PluginLibrary&) = delete;

  bool Loaded() const { return entry_ != nullptr; }
  int32_t Call(uint32_t selector, intptr_t param1, intptr_t param2) const;
  template <typename A, typename B>
  int32_t Call(uint32_t selector, A* param1, B* param2) const {
    return Call(selector, reinterpret_cast<intptr_t>(param1), reinterpret_cast<intptr_t>(param2));
  }

  // Writes frames [startFrame, startFrame + frameCount) of `source` to
  // `destination` with TrimFile.
  int32_t Trim(const std::filesystem::path& source, const std::filesystem::path& destination,
               uint32_t startFrame, uint32_t frameCount) const;

 private:
  void* library_ = nullptr;
  XImportEntryFn entry_ = nullptr;
};

// One file opened through the plug-in, from OpenFile to DisposePrivateData.
class PluginFile {
 public:
  PluginFile(const PluginLibrary& plugin, const std::filesystem::path& path);
  ~PluginFile();
  PluginFile(const PluginFile&) = delete;
  PluginFile& operator=(const PluginFile&) = delete;

  // The Result of OpenFile, then of GetFileInfo.
  int32_t Status() const { return status_; }
  uint32_t OutputChannels() const { return outputChannels_; }
  int64_t Frames() const { return frames_; }

  // ImportAudio of `frameCount` frames from `startFrame`, one buffer per
  // output channel.
  int32_t Import(int64_t startFrame, uint32_t frameCount, float* const* buffers) const;

 private:
  const PluginLibrary& plugin_;
  std::u16string path_;
  void* privateData_ = nullptr;
  int64_t fileRef_ = 0;
  int32_t status_ = 0;
  uint32_t outputChannels_ = 0;
  int64_t frames_ = 0;
};

}  // namespace bench
