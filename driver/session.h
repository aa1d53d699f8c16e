// One file driven through xImportEntry in the host's order of calls: opened,
// described, read (by position or sequentially), reset, checked for a trim,
// closed and disposed of. Every call answers the plug-in's result unchanged;
// what a result means is the caller's business.
#pragma once

#include "driver/calls.h"
#include "driver/channels.h"
#include "host/entry_point.h"
#include "host/records.h"

#include <cstdint>
#include <string>

namespace driver {

struct FileInfo {
  int32_t result = 0;
  uint32_t channels = 0;
  float sampleRate = 0;
  uint32_t sampleType = 0;
  int64_t frames = 0;
  bool onlyItsFieldsWritten = true;  // no byte outside the record's fields changed
};

class Session {
 public:
  explicit Session(XImportEntryFn pluginEntry) : entry_(pluginEntry) {}
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;
  // A session still holding private data disposes of it, as a host would.
  ~Session() { Dispose(); }

  XImportEntryFn entry() const { return entry_; }
  void* privateData() const { return privateData_; }
  FileRef fileRef() const { return fileRef_; }

  // OpenFile; the private data of an earlier open is handed back. The private
  // data exists even after a failed open, until Dispose.
  int32_t Open(const std::u16string& path);
  int32_t Close() { return driver::Close(entry_, fileRef_, privateData_); }
  int32_t Dispose();

  // GetFileInfo, offering channel `channelIndex` where the host takes the
  // channels of a file one at a time.
  FileInfo GetFileInfo(int32_t channelIndex = 0);

  // ImportAudio of `count` frames from `start` (negative: continue) into
  // `buffers`, one per delivered channel. Inline, so that a caller's loop
  // calls the plug-in as a host's does, with no frame of the driver's
  // between.
  int32_t Import(int64_t start, uint32_t count, float* const* buffers) {
    ImportAudioRequest request(start, count, buffers, privateData_);
    return ImportAudio(entry_, request);
  }
  // The same into `out`, made `channels` buffers of `count` frames.
  int32_t Import(int64_t start, uint32_t count, uint32_t channels, Channels& out);
  // ReadSequentialAudio of `count` frames; `startUsed` receives the record's
  // startFrame afterwards, which the plug-in sets to the frame it started from.
  int32_t ReadSequential(uint32_t count, float* const* buffers, int64_t* startUsed = nullptr);
  int32_t ReadSequential(uint32_t count, uint32_t channels, Channels& out,
                         int64_t* startUsed = nullptr);
  int32_t ResetSequential();
  int32_t CheckTrim();

 private:
  XImportEntryFn entry_;
  void* privateData_ = nullptr;
  FileRef fileRef_ = 0;
};

}  // namespace driver
