// One file opened and described through the host driver's session, for the
// benchmarks; closed and disposed of when it goes.
#pragma once

#include "driver/session.h"

#include <cstdint>
#include <filesystem>

namespace bench {

class PluginFile {
 public:
  PluginFile(XImportEntryFn entry, const std::filesystem::path& path) : session_(entry) {
    status_ = session_.Open(path.u16string());
    if (status_ != 0 || session_.privateData() == nullptr) return;
    info_ = session_.GetFileInfo();
    status_ = info_.result;
  }
  ~PluginFile() { session_.Close(); }

  // The Result of OpenFile, then of GetFileInfo.
  int32_t Status() const { return status_; }
  uint32_t OutputChannels() const { return info_.channels; }
  int64_t Frames() const { return info_.frames; }

  // ImportAudio of `frameCount` frames from `startFrame`, one buffer per
  // output channel.
  int32_t Import(int64_t startFrame, uint32_t frameCount, float* const* buffers) {
    return session_.Import(startFrame, frameCount, buffers);
  }

 private:
  driver::Session session_;
  int32_t status_ = 0;
  driver::FileInfo info_;
};

}  // namespace bench
