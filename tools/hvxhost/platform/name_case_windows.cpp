/*
 * Answers that names fold, and builds the key by mapping the whole path to upper case in the
 * invariant locale.
 */
#include "tools/hvxhost/platform/name_case.h"

#include <windows.h>

#include <string>

namespace hvxhost {

namespace fs = std::filesystem;

bool FoldsCase(const fs::path&) { return true; }

fs::path FoldedCase(const fs::path& path) {
  const std::wstring& text = path.native();
  if (text.empty()) return path;
  std::wstring folded(text.size(), L'\0');
  // NTFS compares names by their upper case, whatever the user's language.
  const int made = ::LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, text.c_str(),
                                   static_cast<int>(text.size()), folded.data(),
                                   static_cast<int>(folded.size()), nullptr, nullptr, 0);
  // A failed mapping gives 0, and the path then serves as its own key, unfolded.
  if (made <= 0) return path;
  folded.resize(static_cast<size_t>(made));
  return folded;
}

}  // namespace hvxhost
