// A plug-in that forwards every call to the real one and changes one
// delivered sample, so that a comparison of decoders has a difference to find.
// DZ_TAMPER_TARGET names the real plug-in; the sample changed is frame
// DZ_TAMPER_FRAME of output channel DZ_TAMPER_CHANNEL. A file of
// DZ_TAMPER_CRASH_FRAMES frames makes GetFileInfo crash the process, one of
// DZ_TAMPER_HANG_FRAMES makes it never return: what a host must survive.
// DZ_TAMPER_CRASH_IN_WORKER=1 makes Init crash a process started as a
// worker ("--worker" on its command line, where workers are programs).
#include "host/selector.h"
#include "entry/x_import_entry.h"
#include "host/records.h"
#include "hostsim/hostsim_control.h"

#ifdef _WIN32
#  include <windows.h>
#endif

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

XImportEntryFn RealEntry() {
  static XImportEntryFn entry = [] {
    const char* target = std::getenv("DZ_TAMPER_TARGET");
    void* library = target != nullptr ? hostsim_library_open(target) : nullptr;
    return library != nullptr
               ? reinterpret_cast<XImportEntryFn>(hostsim_library_symbol(library, "xImportEntry"))
               : nullptr;
  }();
  return entry;
}

int64_t Setting(const char* name) {
  const char* text = std::getenv(name);
  return text != nullptr ? std::strtoll(text, nullptr, 10) : -1;
}

bool InWorker() {
#ifdef _WIN32
  return std::strstr(GetCommandLineA(), "--worker") != nullptr;
#else
  return false;
#endif
}

}  // namespace

extern "C" int32_t xImportEntry(uint32_t selector, void* stdParms, intptr_t param1,
                                intptr_t param2) {
  const XImportEntryFn real = RealEntry();
  if (real == nullptr) return 3;
  if (selector == static_cast<uint32_t>(Selector::Init) &&
      Setting("DZ_TAMPER_CRASH_IN_WORKER") == 1 && InWorker()) {
    __builtin_trap();
  }
  const int32_t result = real(selector, stdParms, param1, param2);
  if (selector == static_cast<uint32_t>(Selector::GetFileInfo) && result == 0) {
    const int64_t frames = FileInfoRecord::infoFrames::Get(reinterpret_cast<const void*>(param2));
    if (frames == Setting("DZ_TAMPER_CRASH_FRAMES")) __builtin_trap();
    while (frames == Setting("DZ_TAMPER_HANG_FRAMES")) {
      std::this_thread::sleep_for(std::chrono::hours(1));
    }
  }
  if (selector != static_cast<uint32_t>(Selector::ImportAudio) || result != 0) return result;
  const auto* record = reinterpret_cast<const void*>(param2);
  const int64_t start = ImportAudioRecord::startFrame::Get(record);
  const int64_t count = ImportAudioRecord::frameCount::Get(record);
  const int64_t frame = Setting("DZ_TAMPER_FRAME");
  const int64_t channel = Setting("DZ_TAMPER_CHANNEL");
  if (start >= 0 && channel >= 0 && frame >= start && frame < start + count) {
    float* buffer = ImportAudioRecord::channelBuffers::Get(record)[channel];
    buffer[frame - start] += 0.125f;
  }
  return result;
}
