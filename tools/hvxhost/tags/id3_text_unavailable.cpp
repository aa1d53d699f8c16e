/*
 * Answers for a build without TagLib: no file yields text, and the reason is given.
 */
#include "tools/hvxhost/tags/id3_text.h"

namespace hvxhost {

bool Id3TextAvailable() { return false; }
const char* Id3TextUnavailable() { return "this build of hvxhost has no TagLib to read it"; }

std::optional<Id3Text> ReadId3Text(const std::filesystem::path&) { return std::nullopt; }

}  // namespace hvxhost
