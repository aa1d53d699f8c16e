// The text of a file's ID3 chunk, every text frame by its common name, and
// whether it holds lyrics and pictures, read with TagLib where the build
// has it.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace hvxhost {

struct Id3Picture {
  std::string type;  // "front cover", "back cover", "artist", ...
  std::string mime;  // as the frame says: "image/jpeg"
  uint64_t bytes = 0;
};

struct Id3Text {
  std::string title;
  std::string artist;
  std::string album;
  std::string year;
  std::string comment;
  std::string encoder;  // the encoder settings (TSSE), or who encoded it (TENC)
  std::string genre;    // by name, where the frame gives a number of the ID3v1 list
  std::string track;    // as stored: "3" or "3/12", the track of the total
  std::string disc;     // the same for the disc
  std::string composer;
  std::string albumArtist;
  std::string bpm;
  std::string key;  // the initial key (TKEY): "Am", "C#"
  bool lyrics = false;
  std::vector<Id3Picture> pictures;
  // Every other text frame, by its common name ("copyright", "publisher")
  // or, for one without, its frame id; a user frame (TXXX) by its
  // description. In the order of the names.
  std::vector<std::pair<std::string, std::string>> other;
};

// The named text fields, in the order info shows them, with their names in
// JSON and in info's text.
struct Id3Field {
  std::string Id3Text::*text;
  const char* json;
  const char* label;
};
extern const Id3Field kId3Fields[13];

// Whether this build reads ID3 text; where not, why (for the report).
bool Id3TextAvailable();
const char* Id3TextUnavailable();

// The ID3 text of the AIFF file at `path`; none when it has no ID3 chunk, it
// cannot be read, or the build has no TagLib.
std::optional<Id3Text> ReadId3Text(const std::filesystem::path& path);

nlohmann::ordered_json ToJson(const Id3Text& text);
Id3Text Id3TextFromJson(const nlohmann::json& json);

}  // namespace hvxhost
