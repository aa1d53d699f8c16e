// The built Windows library as the host finds it on disk: its export table,
// its resources with their language, and its version resource.
#include "tests/e2e/plugin_test.h"
#include "tests/fixtures/plugin_resources.h"

#include <windows.h>

#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

// The path text is UTF-8. Passing it as char8_t makes the path class decode it as such, where
// plain char would be read in the active code page. make_preferred turns forward slashes into the
// backslashes that LoadLibraryExW expects.
std::wstring WidePluginPath() {
  const std::string utf8 = e2e::PluginPath();
  std::filesystem::path path(std::u8string(utf8.begin(), utf8.end()));
  return path.make_preferred().wstring();
}

// The library mapped as a data file: no code of it runs.
class PluginImage : public ::testing::Test {
 protected:
  void SetUp() override {
    module_ = ::LoadLibraryExW(WidePluginPath().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(module_, nullptr) << "cannot map " << e2e::PluginPath();
  }
  void TearDown() override {
    // GoogleTest runs TearDown even after a fatal failure in SetUp, so the handle can still be
    // null here.
    if (module_ != nullptr) ::FreeLibrary(module_);
  }
  HMODULE module_ = nullptr;
};

// Keeps the low byte of each character, which is right for ASCII text only. The result goes into
// failure messages, never into a comparison.
std::string Narrow(const wchar_t* text) {
  std::string out;
  for (const wchar_t* c = text; *c != 0; ++c) out += static_cast<char>(*c);
  return out;
}

// Windows passes a numeric type as a small integer in place of the pointer, so it must be tested
// before it is read as a string. Type 16 is stored as "#16", a named type as its letters.
// Returning TRUE keeps the enumeration going; FALSE would end it after the first entry.
BOOL CALLBACK AddType(HMODULE, LPWSTR type, LONG_PTR types) {
  auto* out = reinterpret_cast<std::set<std::wstring>*>(types);
  out->insert(IS_INTRESOURCE(type) ? L"#" + std::to_wstring(reinterpret_cast<uintptr_t>(type))
                                   : std::wstring(type));
  return TRUE;
}

BOOL CALLBACK AddLanguage(HMODULE, LPCWSTR, LPCWSTR, WORD language, LONG_PTR languages) {
  reinterpret_cast<std::set<WORD>*>(languages)->insert(language);
  return TRUE;
}

// A resource named by a string has no number and is entered as 0.
BOOL CALLBACK AddName(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR names) {
  reinterpret_cast<std::set<uintptr_t>*>(names)->insert(
      IS_INTRESOURCE(name) ? reinterpret_cast<uintptr_t>(name) : 0);
  return TRUE;
}

TEST_F(PluginImage, EachResourceHasExactlyItsBytesInUsEnglishOnly) {
  std::set<std::wstring> types;
  ::EnumResourceTypesW(module_, AddType, reinterpret_cast<LONG_PTR>(&types));
  // Version resources have the numeric type 16, hence "#16" beside the three named types. The
  // enumeration's return value isn't needed: if it fails, the set stays empty and this comparison
  // fails.
  EXPECT_EQ(types, (std::set<std::wstring>{L"IMPT", L"TYPE", L"TEXT", L"#16"}))
      << "the three resources and the version resource, nothing else";

  for (const auto& expected : fixtures::PluginResources()) {
    const auto* type = reinterpret_cast<const wchar_t*>(expected.typeName);
    const std::string name = Narrow(type) + " " + std::to_string(expected.id);
    // A fresh set for each resource, compared as a whole, so a second id under the same type fails
    // just as a missing one does.
    std::set<uintptr_t> ids;
    ::EnumResourceNamesW(module_, type, AddName, reinterpret_cast<LONG_PTR>(&ids));
    EXPECT_EQ(ids, (std::set<uintptr_t>{static_cast<uintptr_t>(expected.id)})) << name;
    std::set<WORD> languages;
    ::EnumResourceLanguagesW(module_, type, MAKEINTRESOURCEW(expected.id), AddLanguage,
                             reinterpret_cast<LONG_PTR>(&languages));
    EXPECT_EQ(languages, (std::set<WORD>{fixtures::kPluginResourceLanguage})) << name;

    const HRSRC info = ::FindResourceExW(module_, type, MAKEINTRESOURCEW(expected.id),
                                         fixtures::kPluginResourceLanguage);
    ASSERT_NE(info, nullptr) << name;
    // The locked pointer carries no length, so the size has to come from the resource entry. The
    // data lies inside the mapping: it isn't freed separately and is valid until TearDown unloads
    // the module.
    const DWORD size = ::SizeofResource(module_, info);
    const auto* data = static_cast<const uint8_t*>(::LockResource(::LoadResource(module_, info)));
    ASSERT_NE(data, nullptr) << name;
    EXPECT_EQ(std::vector<uint8_t>(data, data + size), expected.bytes) << name;
  }
}

// A plain TEST, because the version functions take a path and need no mapped module.
TEST(PluginVersion, InternalNameIsTheProductName) {
  const std::wstring path = WidePluginPath();
  DWORD ignored = 0;
  const DWORD size = ::GetFileVersionInfoSizeW(path.c_str(), &ignored);
  ASSERT_GT(size, 0u);
  std::vector<unsigned char> info(size);
  ASSERT_TRUE(::GetFileVersionInfoW(path.c_str(), 0, size, info.data()));

  // Layout of one entry in the Translation value: two 16-bit words, language first. The value is
  // an array of such pairs.
  struct Translation {
    WORD language;
    WORD codePage;
  };
  Translation* translations = nullptr;
  UINT length = 0;
  ASSERT_TRUE(::VerQueryValueW(info.data(), L"\\VarFileInfo\\Translation",
                               reinterpret_cast<void**>(&translations), &length));
  // Four bytes means exactly one pair. A second translation would make the length 8.
  ASSERT_EQ(length, sizeof(Translation));
  EXPECT_EQ(translations->language, fixtures::kPluginResourceLanguage);

  wchar_t query[64];
  // The string table is keyed by language and code page as eight hex digits: 0x0409 with 0x04B0
  // gives \StringFileInfo\040904b0\InternalName. That is 37 characters and the terminator, well
  // within the 64.
  swprintf(query, 64, L"\\StringFileInfo\\%04x%04x\\InternalName", translations->language,
           translations->codePage);
  wchar_t* name = nullptr;
  // The returned pointer leads into the info buffer, which must therefore outlive its use.
  ASSERT_TRUE(::VerQueryValueW(info.data(), query, reinterpret_cast<void**>(&name), &length));
  EXPECT_EQ(std::wstring(name), L"DeduroziZodi");
}

// The export directory of the library mapped as an image: one function,
// exported by the name xImportEntry at ordinal 1.
TEST(PluginExports, OnlyXImportEntryAtOrdinalOne) {
  // The image flag lays the sections out at their virtual addresses, so an RVA can be added
  // straight to the base. With the data-file flag alone the file is mapped flat, and RVAs would
  // land in the wrong place.
  const HMODULE image = ::LoadLibraryExW(WidePluginPath().c_str(), nullptr,
                                         LOAD_LIBRARY_AS_IMAGE_RESOURCE | LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(image, nullptr);
  // A handle of a library mapped as data carries flags in its low bits.
  const auto* base =
      reinterpret_cast<const uint8_t*>(reinterpret_cast<uintptr_t>(image) & ~uintptr_t{3});
  IMAGE_DOS_HEADER dos;
  std::memcpy(&dos, base, sizeof dos);
  ASSERT_EQ(dos.e_magic, IMAGE_DOS_SIGNATURE);
  IMAGE_NT_HEADERS64 nt;
  std::memcpy(&nt, base + dos.e_lfanew, sizeof nt);
  ASSERT_EQ(nt.Signature, IMAGE_NT_SIGNATURE);
  // Checked before the optional header is used, since the 64-bit header layout applies only to a
  // 64-bit image.
  ASSERT_EQ(nt.FileHeader.Machine, IMAGE_FILE_MACHINE_AMD64);
  EXPECT_TRUE(nt.FileHeader.Characteristics & IMAGE_FILE_DLL);
  const IMAGE_DATA_DIRECTORY directory =
      nt.OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
  // Zero means there is no export directory. Going on would read the DOS header as if it were one.
  ASSERT_NE(directory.VirtualAddress, 0u);
  IMAGE_EXPORT_DIRECTORY exports;
  std::memcpy(&exports, base + directory.VirtualAddress, sizeof exports);

  EXPECT_EQ(exports.NumberOfFunctions, 1u);
  // Fatal, because the first entries of the name and ordinal tables are read below.
  ASSERT_EQ(exports.NumberOfNames, 1u);
  EXPECT_EQ(exports.Base, 1u);
  DWORD nameRva = 0;
  WORD ordinalIndex = 0xFFFF;
  std::memcpy(&nameRva, base + exports.AddressOfNames, sizeof nameRva);
  std::memcpy(&ordinalIndex, base + exports.AddressOfNameOrdinals, sizeof ordinalIndex);
  EXPECT_STREQ(reinterpret_cast<const char*>(base + nameRva), "xImportEntry");
  // The ordinal table holds an index into the function table, without the base added: base 1 plus
  // index 0 is ordinal 1.
  EXPECT_EQ(exports.Base + ordinalIndex, 1u) << "ordinal of xImportEntry";
  ::FreeLibrary(image);
}

}  // namespace
