// Where libraries have no resource section, the load-time entry hands the
// module a table of the resources; this process carries the plug-in's code,
// so its pluginModule is that module.
#include "hostsim/hostsim_control.h"
#include "plugin/plugin_module.h"
#include "tests/fixtures/plugin_resources.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Narrows each unit to a char, which is enough for the plain ASCII type names printed in failure
// messages.
std::string Name(const char16_t* typeName) {
  std::string name;
  for (const char16_t* c = typeName; *c != 0; ++c) name += static_cast<char>(*c);
  return name;
}

TEST(PluginResources, EachResourceHasExactlyItsBytes) {
  ASSERT_TRUE(pluginModule);
  for (const auto& expected : fixtures::PluginResources()) {
    // Starts at a value no resource can have, so a call that leaves the size unset is noticed.
    int32_t size = -1;
    const void* data = pluginModule->LoadResourceData(expected.id, expected.typeName, size);
    ASSERT_NE(data, nullptr) << Name(expected.typeName) << " " << expected.id;
    // Has to stop the test on a mismatch, since the next check reads size bytes from the pointer.
    ASSERT_EQ(size, static_cast<int32_t>(expected.bytes.size())) << Name(expected.typeName);
    const auto* bytes = static_cast<const uint8_t*>(data);
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + size), expected.bytes) << Name(expected.typeName);
    pluginModule->ReleaseResourceData(data);
  }
  // Each load above was paired with a release, so the count of held resources must be back at 0.
  EXPECT_EQ(hostsim_resources_held(), 0);
}

TEST(PluginResources, OtherTypesAndIdsAreNotFound) {
  ASSERT_TRUE(pluginModule);
  struct Case {
    const char16_t* typeName;
    int32_t id;
  };
  // Type names match whole and by case: neither a prefix such as TEX nor a longer name such as
  // TEXTS may find TEXT.
  for (const Case& c : {Case{u"TEXT", 1000}, Case{u"IMPT", 10000}, Case{u"text", 10000},
                        Case{u"TEX", 10000}, Case{u"TEXTS", 10000}, Case{u"", 0}}) {
    // Not 0 beforehand, so the check below proves that a failed lookup clears the size.
    int32_t size = 7;
    EXPECT_EQ(pluginModule->LoadResourceData(c.id, c.typeName, size), nullptr)
        << Name(c.typeName) << " " << c.id;
    EXPECT_EQ(size, 0);
  }
  int32_t size = 7;
  EXPECT_EQ(pluginModule->LoadResourceData(10000, nullptr, size), nullptr);
  pluginModule->ReleaseResourceData(nullptr);
  int unrelated = 0;
  pluginModule->ReleaseResourceData(&unrelated);  // not handed out: ignored
  EXPECT_EQ(hostsim_resources_held(), 0);
}

}  // namespace
