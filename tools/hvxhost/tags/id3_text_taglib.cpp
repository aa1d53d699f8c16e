/*
 * Reads the ID3v2 text of an AIFF file through TagLib into UTF-8 strings, giving nothing when the
 * file cannot be used or has no such tag.
 */
#include "tools/hvxhost/tags/id3_text.h"

#include "tools/hvxhost/platform/readable_file.h"

#include <aifffile.h>
#include <id3v2frame.h>
#include <id3v2tag.h>

namespace hvxhost {

namespace {

// The true asks TagLib for UTF-8; with false it would give Latin-1.
std::string Utf8(const TagLib::String& text) { return text.to8Bit(true); }

std::string FirstFrame(const TagLib::ID3v2::Tag& tag, const char* id) {
  // A tag may hold several frames with one id; only the first counts, and none gives an empty
  // string.
  const TagLib::ID3v2::FrameList& frames = tag.frameListMap()[id];
  return frames.isEmpty() ? std::string() : Utf8(frames.front()->toString());
}

}  // namespace

bool Id3TextAvailable() { return true; }
const char* Id3TextUnavailable() { return ""; }

std::optional<Id3Text> ReadId3Text(const std::filesystem::path& path) {
  // TagLib opens by name: what it is given is checked first.
  const ReadableFile checked(path);
  if (!checked.problem().empty()) return std::nullopt;
  // The false skips reading the audio properties, which are not needed here.
  TagLib::RIFF::AIFF::File file(checked.reach().c_str(), false);
  if (!file.isValid() || !file.hasID3v2Tag() || file.tag() == nullptr) return std::nullopt;
  const TagLib::ID3v2::Tag& tag = *file.tag();
  Id3Text text;
  text.title = Utf8(tag.title());
  text.artist = Utf8(tag.artist());
  text.album = Utf8(tag.album());
  // TagLib gives 0 for a missing year, which stays empty here instead of becoming "0".
  if (tag.year() != 0) text.year = std::to_string(tag.year());
  text.comment = Utf8(tag.comment());
  text.encoder = FirstFrame(tag, "TSSE");
  if (text.encoder.empty()) text.encoder = FirstFrame(tag, "TENC");
  return text;
}

}  // namespace hvxhost
