/*
 * Reads an AIFF file's ID3v2 tag through TagLib into an Id3Text. The path is checked first, then
 * the file is opened and its tag borrowed; fixed fields come from TagLib's accessors or from the
 * first frame of an id, pictures from their own frames. A last pass over the whole frame list
 * gathers the text frames no fixed field covers, labels them and sorts them. A frame id that gets
 * a field of its own must also go into kNamedFrames, or its value appears twice.
 */
#include "tools/hvxhost/tags/id3_text.h"

#include "tools/hvxhost/platform/readable_file.h"

#include <aifffile.h>
#include <attachedpictureframe.h>
#include <id3v2frame.h>
#include <id3v2tag.h>
#include <textidentificationframe.h>

#include <algorithm>
#include <cstring>

namespace hvxhost {

namespace {

// The argument true asks TagLib for UTF-8; without it the text would come out as Latin-1.
std::string Utf8(const TagLib::String& text) { return text.to8Bit(true); }

// Gives empty text when the tag has no such frame; where an id is repeated, later frames are
// ignored.
std::string FirstFrame(const TagLib::ID3v2::Tag& tag, const char* id) {
  const TagLib::ID3v2::FrameList& frames = tag.frameListMap()[id];
  return frames.isEmpty() ? std::string() : Utf8(frames.front()->toString());
}

// The text frames shown by their own field (or by none: TDRC and TYER are
// the year, TSSE and TENC the encoder, TCON the genre).
constexpr const char* kNamedFrames[] = {"TIT2", "TPE1", "TALB", "TPE2", "TCOM",
                                        "TCON", "TDRC", "TYER", "TRCK", "TPOS",
                                        "TBPM", "TKEY", "TSSE", "TENC", "TXXX"};

// Common names of the other text frames of ID3v2.3 and v2.4.
struct FrameName {
  const char* id;
  const char* name;
};
constexpr FrameName kFrameNames[] = {
    {"TIT1", "grouping"},
    {"TIT3", "subtitle"},
    {"TPE3", "conductor"},
    {"TPE4", "remixer"},
    {"TEXT", "lyricist"},
    {"TCOP", "copyright"},
    {"TPUB", "publisher"},
    {"TSRC", "ISRC"},
    {"TLAN", "language"},
    {"TMOO", "mood"},
    {"TCMP", "compilation"},
    {"TLEN", "length (ms)"},
    {"TMED", "media"},
    {"TOPE", "original artist"},
    {"TOAL", "original album"},
    {"TOLY", "original lyricist"},
    {"TDOR", "original date"},
    {"TORY", "original year"},
    {"TDRL", "release date"},
    {"TDTG", "tagging date"},
    {"TDEN", "encoding date"},
    {"TSOT", "title sort"},
    {"TSOP", "artist sort"},
    {"TSOA", "album sort"},
    {"TSO2", "album artist sort"},
    {"TSOC", "composer sort"},
    {"TOWN", "owner"},
    {"TRSN", "radio station"},
    {"TRSO", "radio station owner"},
    {"TFLT", "file type"},
    {"TDLY", "delay (ms)"},
    {"TSST", "set subtitle"},
    {"TPRO", "produced"},
    {"TIPL", "involved people"},
    {"TMCL", "musicians"},
    {"TKWD", "keywords"},
    {"TCAT", "category"},
    {"TDES", "description"},
    {"TGID", "podcast id"},
};

// An id missing from the table is its own label, so an unfamiliar frame still shows up.
std::string FrameLabel(const std::string& id) {
  for (const FrameName& known : kFrameNames) {
    if (id == known.id) return known.name;
  }
  return id;
}

const char* PictureType(TagLib::ID3v2::AttachedPictureFrame::Type type) {
  static const char* const kTypes[] = {"other",
                                       "file icon",
                                       "other file icon",
                                       "front cover",
                                       "back cover",
                                       "leaflet page",
                                       "media",
                                       "lead artist",
                                       "artist",
                                       "conductor",
                                       "band",
                                       "composer",
                                       "lyricist",
                                       "recording location",
                                       "during recording",
                                       "during performance",
                                       "video capture",
                                       "a bright coloured fish",
                                       "illustration",
                                       "band logo",
                                       "publisher logo"};
  // The type's number is the index, so the order of kTypes must stay as it is: 3 gives "front
  // cover". A number past the end, 21 or more, becomes "other".
  const auto index = static_cast<size_t>(type);
  return index < std::size(kTypes) ? kTypes[index] : "other";
}

void ReadOther(const TagLib::ID3v2::Tag& tag, Id3Text& text) {
  for (const TagLib::ID3v2::Frame* frame : tag.frameList()) {
    const std::string id(frame->frameID().data(), frame->frameID().size());
    // Text frames have ids starting with T; this passes over comments (COMM), pictures (APIC) and
    // lyrics (USLT).
    if (id.empty() || id[0] != 'T') continue;
    if (id == "TXXX") {
      // TagLib may hold a TXXX frame as another class, for which the cast gives null and the frame
      // is skipped.
      const auto* user = dynamic_cast<const TagLib::ID3v2::UserTextIdentificationFrame*>(frame);
      if (user == nullptr) continue;
      const TagLib::StringList values = user->fieldList();
      // The first field is the description, the rest its values.
      std::string value;
      // Starts at 1 to leave out the description: fields "MOOD", "calm", "warm" become the entry
      // "MOOD" with "calm; warm".
      for (unsigned i = 1; i < values.size(); ++i) {
        value += (value.empty() ? "" : "; ") + Utf8(values[i]);
      }
      text.other.emplace_back(Utf8(user->description()), value);
      continue;
    }
    if (std::any_of(std::begin(kNamedFrames), std::end(kNamedFrames),
                    [&](const char* named) { return id == named; })) {
      continue;
    }
    text.other.emplace_back(FrameLabel(id), Utf8(frame->toString()));
  }
  // Sorted by bytes, so "ISRC" comes before "album sort". Entries of equal name, such as two user
  // frames with one description, keep their order in the tag.
  std::stable_sort(text.other.begin(), text.other.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
}

}  // namespace

bool Id3TextAvailable() { return true; }
const char* Id3TextUnavailable() { return ""; }

std::optional<Id3Text> ReadId3Text(const std::filesystem::path& path) {
  // TagLib opens by name: what it is given is checked first.
  const ReadableFile checked(path);
  if (!checked.problem().empty()) return std::nullopt;
  // The false skips TagLib's reading of audio properties, which are not used here.
  TagLib::RIFF::AIFF::File file(checked.reach().c_str(), false);
  if (!file.isValid() || !file.hasID3v2Tag() || file.tag() == nullptr) return std::nullopt;
  // The tag and its frames belong to `file`, so everything kept is copied into `text` before it
  // closes.
  const TagLib::ID3v2::Tag& tag = *file.tag();
  Id3Text text;
  text.title = Utf8(tag.title());
  text.artist = Utf8(tag.artist());
  text.album = Utf8(tag.album());
  // TagLib gives 0 for a missing year, which stays empty text rather than "0".
  if (tag.year() != 0) text.year = std::to_string(tag.year());
  text.comment = Utf8(tag.comment());
  text.encoder = FirstFrame(tag, "TSSE");
  // The encoder settings win; who encoded the file stands in only when they are missing or empty.
  if (text.encoder.empty()) text.encoder = FirstFrame(tag, "TENC");
  text.genre = Utf8(tag.genre());
  text.track = FirstFrame(tag, "TRCK");
  text.disc = FirstFrame(tag, "TPOS");
  text.composer = FirstFrame(tag, "TCOM");
  text.albumArtist = FirstFrame(tag, "TPE2");
  text.bpm = FirstFrame(tag, "TBPM");
  text.key = FirstFrame(tag, "TKEY");
  // Either kind of lyrics counts, plain (USLT) or timed (SYLT); only their presence is noted.
  text.lyrics = !tag.frameListMap()["USLT"].isEmpty() || !tag.frameListMap()["SYLT"].isEmpty();
  for (const TagLib::ID3v2::Frame* frame : tag.frameListMap()["APIC"]) {
    const auto* picture = dynamic_cast<const TagLib::ID3v2::AttachedPictureFrame*>(frame);
    if (picture == nullptr) continue;
    text.pictures.push_back(
        {PictureType(picture->type()), Utf8(picture->mimeType()), picture->picture().size()});
  }
  ReadOther(tag, text);
  return text;
}

}  // namespace hvxhost
