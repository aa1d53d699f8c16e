// A finished file put in place of the one it replaces, so that a repaired
// file is still the user's file: it keeps the owner and group (where this
// process may set them), the permission bits, the extended attributes and
// ACLs; on Windows what ReplaceFileW keeps (attributes, ACLs, streams, the
// time it was made). The new file is flushed before it is renamed and its
// folder after, so that a power cut leaves the old file or the new one
// whole. Its modification time is the time it was written.
#pragma once

#include <filesystem>
#include <string>

namespace hvxhost {

// Moves `finished` to `target`; with `mayReplace` false only where nothing
// is yet. Empty when done; else the reason ("cannot write: File exists"),
// and `finished` is left for its owner to remove.
std::string PutInPlace(const std::filesystem::path& finished, const std::filesystem::path& target,
                       bool mayReplace);

}  // namespace hvxhost
