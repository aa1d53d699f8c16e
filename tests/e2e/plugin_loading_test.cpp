/*
 * Copies the built library into a temporary folder with a non-ASCII name, opens the copy by its
 * UTF-8 path, and calls two selectors to show that both its code and its resources are reachable.
 */
#include "tests/e2e/plugin_test.h"
#include "tests/fixtures/temp_files.h"

#include <array>
#include <filesystem>
#include <string>

namespace {

// A host hands the loader UTF-8 paths; the plug-in must load from a folder
// whose name is not ASCII, and find its resources there.
TEST(PluginLoading, LoadsFromANonAsciiPath) {
  fixtures::TempDir dir;
  const auto folder =
      dir / std::filesystem::path(u8"plug-ins-\u00e9t\u00e9-\u6f22\u5b57-\U0001F3B5");
  std::filesystem::create_directory(folder);
  const auto copy = folder / "DeduroziZodi.hvx";
  const std::string built = e2e::PluginPath();
  std::filesystem::copy_file(std::filesystem::path(std::u8string(built.begin(), built.end())),
                             copy);
  const std::u8string utf8 = copy.u8string();

  void* library = hostsim_library_open(std::string(utf8.begin(), utf8.end()).c_str());
  ASSERT_NE(library, nullptr);
  auto entry = reinterpret_cast<XImportEntryFn>(hostsim_library_symbol(library, "xImportEntry"));
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry(28, nullptr, 0, 0), 100);
  std::array<uint8_t, 600> record;
  // Filled with ones, so the zero terminators checked below must have been written by the call.
  record.fill(0xFF);
  EXPECT_EQ(entry(static_cast<uint32_t>(Selector::DescribeFormat), nullptr, 0,
                  reinterpret_cast<intptr_t>(record.data())),
            0);
  // The explicit length of 10 is needed because the text holds zeros: "aif", a zero, "aiff" and
  // two more zeros.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(record.data() + 300), 10),
            std::string("aif\0aiff\0\0", 10))
      << "the copy's own resources";
  EXPECT_EQ(hostsim_library_close(library), 0);

  // The folder exists and only the file is absent, so the null answer is about the file.
  const std::u8string missing = (folder / "missing.hvx").u8string();
  EXPECT_EQ(hostsim_library_open(std::string(missing.begin(), missing.end()).c_str()), nullptr);
}

}  // namespace
