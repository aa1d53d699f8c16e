/*
 * Finds out whether names fold by looking up an existing folder or file under its turned name and
 * comparing identities, and folds ASCII letters to lower case for the key.
 */
#include "tools/hvxhost/platform/name_case.h"

#include "tools/hvxhost/platform/file_identity.h"

#include <system_error>

namespace hvxhost {

namespace fs = std::filesystem;

namespace {

// The name with the case of each ASCII letter turned; empty when it has none.
std::string Turned(const std::string& name) {
  std::string turned = name;
  bool changed = false;
  for (char& c : turned) {
    if (c >= 'a' && c <= 'z') {
      c = static_cast<char>(c - 'a' + 'A');
      changed = true;
    } else if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
      changed = true;
    }
  }
  return changed ? turned : std::string();
}

}  // namespace

bool FoldsCase(const fs::path& path) {
  std::error_code error;
  for (fs::path folder = fs::absolute(path, error).lexically_normal(); !error;
       folder = folder.parent_path()) {
    // A trailing slash leaves an empty last name, so it is dropped first.
    if (folder.filename().empty()) folder = folder.parent_path();
    if (!folder.has_relative_path()) return false;
    const auto identity = IdentityOf(folder);
    const std::string turned = Turned(folder.filename().native());
    // A missing entry, or a name without letters such as "2024", decides nothing, so its parent is
    // asked.
    if (!identity || turned.empty()) continue;
    // "Kit" is looked up as "kIT"; an absent entry has no identity and compares unequal.
    return IdentityOf(folder.parent_path() / turned) == identity;
  }
  return false;
}

fs::path FoldedCase(const fs::path& path) {
  std::string text = path.native();
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

}  // namespace hvxhost
