// The built plug-in, loaded through the stand-in's library loader as a host
// loads it. DZ_PLUGIN in the environment overrides the path built in.
#pragma once

#include "host/selector.h"
#include "entry/x_import_entry.h"
#include "hostsim/hostsim_control.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace e2e {

// A variable that is set but empty counts as unset and gives the built-in path.
inline std::string PluginPath() {
  const char* overridden = std::getenv("DZ_PLUGIN");
  return overridden != nullptr && *overridden != '\0' ? overridden : DZ_PLUGIN_PATH;
}

// Owns the library handle. The entry pointer leads into that library, so a copy taken through
// Entry() must not be called after this object is gone.
class Plugin {
 public:
  Plugin() {
    library_ = hostsim_library_open(PluginPath().c_str());
    if (library_ != nullptr) {
      entry_ = reinterpret_cast<XImportEntryFn>(hostsim_library_symbol(library_, "xImportEntry"));
    }
  }
  ~Plugin() {
    if (library_ != nullptr) hostsim_library_close(library_);
  }
  // A copy would close the same handle a second time.
  Plugin(const Plugin&) = delete;
  Plugin& operator=(const Plugin&) = delete;

  // The entry is looked up only after a successful open, so this one test covers both a library
  // that didn't open and a missing symbol.
  bool Loaded() const { return entry_ != nullptr; }
  XImportEntryFn Entry() const { return entry_; }

  // Calls through the entry pointer unchecked, so Loaded() must hold first. stdParms comes last
  // here to allow a default, but second at the entry point. The other overloads all end up here.
  int32_t Call(uint32_t selector, intptr_t param1 = 0, intptr_t param2 = 0,
               void* stdParms = nullptr) const {
    return entry_(selector, stdParms, param1, param2);
  }
  template <typename A, typename B>
  int32_t Call(uint32_t selector, A* param1, B* param2) const {
    return Call(selector, reinterpret_cast<intptr_t>(param1), reinterpret_cast<intptr_t>(param2));
  }
  int32_t Call(Selector selector, intptr_t param1 = 0, intptr_t param2 = 0) const {
    return Call(static_cast<uint32_t>(selector), param1, param2);
  }
  template <typename A, typename B>
  int32_t Call(Selector selector, A* param1, B* param2) const {
    return Call(static_cast<uint32_t>(selector), param1, param2);
  }

 private:
  void* library_ = nullptr;
  XImportEntryFn entry_ = nullptr;
};

// Loads the plug-in once per test and resets the stand-in's settings.
class PluginTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The plugin_ member is built with the fixture, so the library is already loaded when this
    // reset runs.
    hostsim_fault_reset();
    hostsim_set_multiple_sequences(0);
    ASSERT_TRUE(plugin_.Loaded()) << "cannot load " << PluginPath();
  }
  void TearDown() override { hostsim_fault_reset(); }

  Plugin plugin_;
};

}  // namespace e2e
