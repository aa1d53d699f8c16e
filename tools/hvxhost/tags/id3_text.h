// The text of a file's ID3 chunk (title, artist, album, year, comment,
// encoder), read with TagLib where the build has it.
#pragma once

#include <nlohmann/json.hpp>

#include <filesystem>
#include <optional>
#include <string>

namespace hvxhost {

struct Id3Text {
  std::string title;
  std::string artist;
  std::string album;
  std::string year;
  std::string comment;
  std::string encoder;  // the encoder settings (TSSE), or who encoded it (TENC)
};

// Whether this build reads ID3 text; where not, why (for the report).
bool Id3TextAvailable();
const char* Id3TextUnavailable();

// The ID3 text of the AIFF file at `path`; none when it has no ID3 chunk, it
// cannot be read, or the build has no TagLib.
std::optional<Id3Text> ReadId3Text(const std::filesystem::path& path);

nlohmann::ordered_json ToJson(const Id3Text& text);
Id3Text Id3TextFromJson(const nlohmann::json& json);

}  // namespace hvxhost
