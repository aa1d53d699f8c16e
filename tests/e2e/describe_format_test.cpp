/*
 * Checks the plug-in's format description byte for byte. Each test fills a record with 0xFF, has
 * the plug-in describe a format into it, and compares the whole record with one built by
 * Described, so a stray write shows as clearly as a missing one. The tests vary the index, the
 * localized names and the presence of the extension resource, and the last two count modules as
 * the library is loaded and closed.
 */
#include "host/result.h"
#include "host/records.h"
#include "tests/e2e/plugin_test.h"

#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace {

using e2e::PluginTest;

constexpr const char* kNamePath = "$$$/Lumora/Importers/DeduroziZODI/Name";
constexpr const char* kShortNamePath = "$$$/Lumora/Importers/DeduroziZODI/ShortName";

// A host's FormatRecord, every byte 0xFF and a margin past the last field.
using Record = std::array<uint8_t, 600>;

Record Untouched() {
  Record record;
  record.fill(0xFF);
  return record;
}

void Put(Record& record, size_t offset, const std::vector<uint8_t>& bytes) {
  std::memcpy(record.data() + offset, bytes.data(), bytes.size());
}

std::vector<uint8_t> TextAndNul(const std::string& text) {
  std::vector<uint8_t> bytes(text.begin(), text.end());
  bytes.push_back(0);
  return bytes;
}

// What the format description leaves in an untouched record, with the given
// names.
Record Described(const std::string& name, const std::string& shortName,
                 bool withExtensions = true) {
  // Bytes not put here must stay 0xFF, among them 8 to 11 and whatever follows a name's NUL: the
  // 20 letters of the default name fill 12 to 31, the NUL is at 32, and 33 onwards is untouched.
  // Names must already be cut to fit, since Put checks no bounds.
  Record record = Untouched();
  Put(record, 0, {0x46, 0x46, 0x49, 0x41});
  Put(record, 4, {0x04, 0xE0, 0x00, 0x00});
  Put(record, 12, TextAndNul(name));
  Put(record, 268, TextAndNul(shortName));
  if (withExtensions)
    Put(record, 300, {0x61, 0x69, 0x66, 0x00, 0x61, 0x69, 0x66, 0x66, 0x00, 0x00});
  Put(record, 556, {0x01, 0x00, 0x00, 0x00});
  Put(record, 560, {0x43, 0x46, 0x49, 0x41});
  return record;
}

// Sets a localized text for the length of a test.
class LocalizedText {
 public:
  // Keeps only the pointer to the path, which must outlive the object; the tests pass the
  // constants above. The destructor clears the text even when a test returns early.
  LocalizedText(const char* path, const std::string& text) : path_(path) {
    hostsim_set_localized_text(path, text.c_str());
  }
  ~LocalizedText() { hostsim_set_localized_text(path_, nullptr); }

 private:
  const char* path_;
};

int32_t Describe(const e2e::Plugin& plugin, uint64_t param1, Record& record) {
  return plugin.Call(Selector::DescribeFormat, static_cast<intptr_t>(param1),
                     reinterpret_cast<intptr_t>(record.data()));
}

TEST_F(PluginTest, DescribesTheFormatFromTheLowThirtyTwoBitsOfTheIndex) {
  // All three values have zero in their low 32 bits, so the high half must make no difference,
  // even when it is all ones.
  for (uint64_t param1 : {uint64_t{0}, uint64_t{1} << 32, uint64_t{0xFFFFFFFF00000000}}) {
    Record record = Untouched();
    EXPECT_EQ(Describe(plugin_, param1, record), ToInt(Result::NoError)) << param1;
    EXPECT_EQ(record, Described("Macintosh Audio AIFF", "Audio Interchange")) << param1;
  }
  EXPECT_EQ(hostsim_resources_held(), 0) << "the extension resource is released";
}

TEST_F(PluginTest, AnyOtherIndexAnswersNoMoreFormatsAndWritesNothing) {
  // 0x80000000 and 0xFFFFFFFF would be negative as signed 32-bit numbers, and the last value has a
  // high bit set above a low half of 1; none may pass for index 0.
  for (uint64_t param1 : {uint64_t{1}, uint64_t{2}, uint64_t{0x80000000}, uint64_t{0xFFFFFFFF},
                          (uint64_t{1} << 32) + 1}) {
    Record record = Untouched();
    EXPECT_EQ(Describe(plugin_, param1, record), ToInt(Result::NoMoreFormats)) << param1;
    EXPECT_EQ(record, Untouched()) << param1;
  }
}

TEST_F(PluginTest, LocalizedNamesAreCutToTheirFields) {
  // Distinct bytes, so a copy from the wrong place shows.
  auto pattern = [](size_t length) {
    std::string text;
    // The letters repeat every 26 bytes, which divides neither field size, so text shifted by a
    // whole field would not match.
    for (size_t i = 0; i < length; ++i) text += static_cast<char>('A' + i % 26);
    return text;
  };
  struct Case {
    const char* path;
    size_t length;
    size_t kept;
  };
  // Each field is tried with text that just fits beside its NUL, with text one byte longer, and
  // with text well past the end. The name has 256 bytes, from 12 to 267, and the short name 32,
  // from 268 to 299.
  for (const Case& c :
       {Case{kNamePath, 255, 255}, Case{kNamePath, 256, 255}, Case{kNamePath, 300, 255},
        Case{kShortNamePath, 31, 31}, Case{kShortNamePath, 32, 31}, Case{kShortNamePath, 40, 31}}) {
    const bool isName = c.path == kNamePath;
    const std::string text = pattern(c.length);
    LocalizedText localized(c.path, text);
    Record record = Untouched();
    EXPECT_EQ(Describe(plugin_, 0, record), ToInt(Result::NoError));
    const std::string kept = text.substr(0, c.kept);
    EXPECT_EQ(record, Described(isName ? kept : "Macintosh Audio AIFF",
                                isName ? "Audio Interchange" : kept))
        << c.path << " of " << c.length << " bytes";
    EXPECT_EQ(record[isName ? 12 + 255 : 268 + 31], 0) << "the NUL ends the field";
  }
}

TEST_F(PluginTest, LocalizedNamesArriveAsUtf8) {
  // The two texts hold characters of two, three and four bytes, which must arrive unchanged.
  LocalizedText name(kNamePath, "Son AIFF \xC3\xA9t\xC3\xA9 \xE6\xBC\xA2");
  LocalizedText shortName(kShortNamePath, "\xF0\x9F\x8E\xB5 AIFF");
  Record record = Untouched();
  EXPECT_EQ(Describe(plugin_, 0, record), ToInt(Result::NoError));
  EXPECT_EQ(record, Described("Son AIFF \xC3\xA9t\xC3\xA9 \xE6\xBC\xA2", "\xF0\x9F\x8E\xB5 AIFF"));
}

TEST_F(PluginTest, WithoutTheExtensionResourceTheExtensionsKeepTheirBytes) {
  hostsim_set_resource_hidden("TEXT", 10000, 1);
  Record record = Untouched();
  const int32_t result = Describe(plugin_, 0, record);
  // The resource is shown again before the checks, so later tests find it.
  hostsim_set_resource_hidden("TEXT", 10000, 0);
  EXPECT_EQ(result, ToInt(Result::NoError));
  EXPECT_EQ(record, Described("Macintosh Audio AIFF", "Audio Interchange", false));
}

// These load the library themselves, so no other load may be alive.
TEST(PluginModule, FailedCreationLeavesTheModuleEmptyAndTheLibraryWorking) {
  const int32_t before = hostsim_live_modules();
  hostsim_set_module_create_fails(1);
  {
    e2e::Plugin plugin;
    // The failure is needed only while the library loads. Switching it off before the assertion
    // keeps an early return from leaving it on for other tests.
    hostsim_set_module_create_fails(0);
    ASSERT_TRUE(plugin.Loaded());
    EXPECT_EQ(hostsim_live_modules(), before);
    Record record = Untouched();
    EXPECT_EQ(Describe(plugin, 0, record), ToInt(Result::NoError));
    EXPECT_EQ(record, Described("Macintosh Audio AIFF", "Audio Interchange", false));
  }
  hostsim_set_module_create_fails(0);
}

// A build that keeps closed libraries mapped unloads nothing, so there the
// one module lives on and no load may add another.
TEST(PluginModule, EachLoadCreatesTheModuleAndEachUnloadReleasesIt) {
  const int32_t before = hostsim_live_modules();
  // Starting from 0 modules, the count after each close must be 0 if closing unloads the library
  // and 1 if it does not.
  const int32_t afterClose = hostsim_library_close_unloads() ? before : before + 1;
  for (int round = 0; round < 5; ++round) {
    {
      e2e::Plugin plugin;
      ASSERT_TRUE(plugin.Loaded());
      EXPECT_EQ(hostsim_live_modules(), before + 1) << "round " << round;
      Record record = Untouched();
      EXPECT_EQ(Describe(plugin, 0, record), ToInt(Result::NoError));
      EXPECT_EQ(record, Described("Macintosh Audio AIFF", "Audio Interchange"))
          << "round " << round;
    }
    // Checked outside the inner scope, when the plugin object is already gone.
    EXPECT_EQ(hostsim_live_modules(), afterClose) << "round " << round;
  }
  EXPECT_EQ(hostsim_resources_held(), 0);
}

}  // namespace
