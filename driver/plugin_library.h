// A plug-in library loaded by path through the stand-in's loader, as a host
// loads it, and its xImportEntry.
#pragma once

#include "driver/calls.h"
#include "host/entry_point.h"

#include <cstdint>
#include <string>

namespace driver {

class PluginLibrary {
 public:
  // `utf8Path` of the library; Loaded() tells whether it loaded and exports
  // xImportEntry.
  explicit PluginLibrary(const std::string& utf8Path);
  ~PluginLibrary();
  PluginLibrary(const PluginLibrary&) = delete;
  PluginLibrary& operator=(const PluginLibrary&) = delete;

  bool Loaded() const { return entry_ != nullptr; }
  // Whether the library loaded at all, with or without the entry.
  bool Opened() const { return library_ != nullptr; }
  XImportEntryFn Entry() const { return entry_; }

  // Any selector number with raw parameters, as a host that knows no better would call it.
  int32_t Call(uint32_t selector, intptr_t param1 = 0, intptr_t param2 = 0,
               void* stdParms = nullptr) const {
    return entry_(selector, stdParms, param1, param2);
  }
  template <typename A, typename B>
  int32_t Call(uint32_t selector, A* param1, B* param2) const {
    return Call(selector, Param(param1), Param(param2));
  }
  int32_t Call(Selector selector, intptr_t param1 = 0, intptr_t param2 = 0) const {
    return Call(static_cast<uint32_t>(selector), param1, param2);
  }
  template <typename A, typename B>
  int32_t Call(Selector selector, A* param1, B* param2) const {
    return Call(static_cast<uint32_t>(selector), Param(param1), Param(param2));
  }

 private:
  void* library_ = nullptr;
  XImportEntryFn entry_ = nullptr;
};

}  // namespace driver
