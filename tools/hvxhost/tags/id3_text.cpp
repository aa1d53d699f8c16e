/*
 * Converts ID3 text to and from a JSON object by walking a table of member pointers beside a table
 * of keys, so both directions use the same keys.
 */
#include "tools/hvxhost/tags/id3_text.h"

#include "tools/hvxhost/text/path_text.h"

namespace hvxhost {

namespace {

// The fields, by their names in JSON.
constexpr std::string Id3Text::*kFields[] = {&Id3Text::title, &Id3Text::artist,  &Id3Text::album,
                                             &Id3Text::year,  &Id3Text::comment, &Id3Text::encoder};
// Entry i is the key for kFields[i], so both tables must keep the same order and length.
constexpr const char* kNames[] = {"title", "artist", "album", "year", "comment", "encoder"};

}  // namespace

nlohmann::ordered_json ToJson(const Id3Text& text) {
  nlohmann::ordered_json json;
  for (size_t i = 0; i < std::size(kFields); ++i) json[kNames[i]] = Utf8Text(text.*kFields[i]);
  return json;
}

Id3Text Id3TextFromJson(const nlohmann::json& json) {
  Id3Text text;
  for (size_t i = 0; i < std::size(kFields); ++i) {
    // A missing key or a value that is not a string throws here.
    text.*kFields[i] = json.at(kNames[i]).get<std::string>();
  }
  return text;
}

}  // namespace hvxhost
