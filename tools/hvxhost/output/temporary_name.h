// The name a file is written under until it is complete and renamed into
// place: beside it, hidden, carrying its name and saying what it is
// (".kick.aif.hvxhost-unfinished-3f9a0c21"), so that one left by a run that
// was stopped past any cleanup tells what it was and the folder walk passes
// over it.
#pragma once

#include <filesystem>
#include <string>

namespace hvxhost {

// The temporary name for `target` with `tag` (a few hex digits), cut where
// needed to fit a name's 255 units.
std::filesystem::path TemporaryNameFor(const std::filesystem::path& target, const std::string& tag);

// Whether a file's name is such a temporary name (or one of the older
// ".hvxhost-DIGITS.tmp").
bool IsTemporaryName(const std::filesystem::path& path);

// Removes every temporary file of `target` in its folder: what a worker that
// died while writing it left.
void RemoveTemporariesOf(const std::filesystem::path& target);

}  // namespace hvxhost
