/*
 * Calls the plug-in with bare selectors to check the answers that need no opened file, and checks
 * that the result table pairs each value with one name.
 */
#include "host/result.h"
#include "host/selector.h"
#include "host/records.h"
#include "tests/e2e/plugin_test.h"

#include <array>
#include <cstring>
#include <set>
#include <vector>

namespace {

using e2e::PluginTest;

// The selectors the plug-in answers. One added to the plug-in must be added here too, or the next
// test expects it to be unsupported.
constexpr uint32_t kRouted[] = {0, 8, 9, 14, 25, 28, 29, 30, 36, 37, 39, 43, 44};

TEST_F(PluginTest, EverySelectorOutsideTheTableIsUnsupported) {
  const std::set<uint32_t> routed(std::begin(kRouted), std::end(kRouted));
  std::vector<uint32_t> selectors;
  for (uint32_t s = 0; s <= 50; ++s) selectors.push_back(s);
  selectors.push_back(0x7FFFFFFFu);
  selectors.push_back(0x80000000u);
  selectors.push_back(0xFFFFFFFFu);
  for (uint32_t selector : selectors) {
    if (routed.count(selector) != 0) continue;
    EXPECT_EQ(plugin_.Call(selector), ToInt(Result::UnsupportedSelector))
        << "selector " << selector;
  }
}

TEST_F(PluginTest, FixedAnswersNeedNoArguments) {
  EXPECT_EQ(plugin_.Call(28), 100);
  EXPECT_EQ(plugin_.Call(36), 101);
}

TEST_F(PluginTest, InitWritesExactlyItsThreeFields) {
  std::array<uint8_t, 128> record;
  // Filling with 0xFF makes a stray zero show. Only bytes 52 to 55 and 68 to 75 may change.
  record.fill(0xFF);
  EXPECT_EQ(plugin_.Call(0, record.data(), static_cast<void*>(nullptr)), 400);

  std::array<uint8_t, 128> expected;
  expected.fill(0xFF);
  const uint32_t five = 5, one = 1;
  std::memcpy(expected.data() + 52, &five, 4);
  std::memcpy(expected.data() + 68, &one, 4);
  std::memcpy(expected.data() + 72, &one, 4);
  EXPECT_EQ(record, expected);
}

TEST(ResultTable, NamesAreUniqueAndFound) {
  std::set<std::string> names;
  std::set<int32_t> values;
  for (const ResultInfo& info : kResults) {
    EXPECT_TRUE(names.insert(info.name).second) << info.name;
    EXPECT_TRUE(values.insert(ToInt(info.value)).second) << info.name;
    EXPECT_STREQ(ResultName(ToInt(info.value)), info.name);
  }
  // A value outside the table has no name, which callers must test for.
  EXPECT_EQ(ResultName(-5), nullptr);
}

}  // namespace
