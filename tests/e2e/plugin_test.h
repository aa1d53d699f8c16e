// The built plug-in, loaded through the stand-in's library loader as a host
// loads it. DZ_PLUGIN in the environment overrides the path built in.
#pragma once

#include "driver/calls.h"
#include "driver/plugin_library.h"
#include "hostsim/hostsim_control.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace e2e {

inline std::string PluginPath() {
  const char* overridden = std::getenv("DZ_PLUGIN");
  return overridden != nullptr && *overridden != '\0' ? overridden : DZ_PLUGIN_PATH;
}

class Plugin : public driver::PluginLibrary {
 public:
  Plugin() : PluginLibrary(PluginPath()) {}
};

// Loads the plug-in once per test and resets the stand-in's settings.
class PluginTest : public ::testing::Test {
 protected:
  void SetUp() override {
    hostsim_fault_reset();
    hostsim_set_multiple_sequences(0);
    ASSERT_TRUE(plugin_.Loaded()) << "cannot load " << PluginPath();
  }
  void TearDown() override { hostsim_fault_reset(); }

  Plugin plugin_;
};

}  // namespace e2e
