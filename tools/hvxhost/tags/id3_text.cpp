/*
 * Converts the ID3 record to JSON and back. One table of member pointers and keys drives the plain
 * text fields in both directions, while lyrics, pictures and the other frames are handled
 * separately in each. Text that is not UTF-8 is written in its Printable form, and that form is
 * what reading gives back.
 */
#include "tools/hvxhost/tags/id3_text.h"

#include "tools/hvxhost/text/path_text.h"

namespace hvxhost {

const Id3Field kId3Fields[13] = {
    {&Id3Text::title, "title", "title"},
    {&Id3Text::artist, "artist", "artist"},
    {&Id3Text::album, "album", "album"},
    {&Id3Text::albumArtist, "albumArtist", "album artist"},
    {&Id3Text::composer, "composer", "composer"},
    {&Id3Text::genre, "genre", "genre"},
    {&Id3Text::year, "year", "year"},
    {&Id3Text::track, "track", "track"},
    {&Id3Text::disc, "disc", "disc"},
    {&Id3Text::bpm, "bpm", "BPM"},
    {&Id3Text::key, "key", "key"},
    {&Id3Text::comment, "comment", "comment"},
    {&Id3Text::encoder, "encoder", "encoder"},
};

nlohmann::ordered_json ToJson(const Id3Text& text) {
  nlohmann::ordered_json json;
  for (const Id3Field& field : kId3Fields) json[field.json] = Utf8Text(text.*field.text);
  json["lyrics"] = text.lyrics;
  json["pictures"] = nlohmann::ordered_json::array();
  for (const Id3Picture& picture : text.pictures) {
    json["pictures"].push_back(
        {{"type", picture.type}, {"mime", Utf8Text(picture.mime)}, {"bytes", picture.bytes}});
  }
  json["other"] = nlohmann::ordered_json::object();
  // Assigned by key, so of two entries with the same name the later value is the one written.
  for (const auto& [name, value] : text.other) json["other"][Utf8Text(name)] = Utf8Text(value);
  return json;
}

// at() and get() throw on a missing key or a value of another type, so every key ToJson writes
// must be there.
Id3Text Id3TextFromJson(const nlohmann::json& json) {
  Id3Text text;
  for (const Id3Field& field : kId3Fields) {
    text.*field.text = json.at(field.json).get<std::string>();
  }
  text.lyrics = json.at("lyrics").get<bool>();
  for (const nlohmann::json& picture : json.at("pictures")) {
    text.pictures.push_back({picture.at("type").get<std::string>(),
                             picture.at("mime").get<std::string>(),
                             picture.at("bytes").get<uint64_t>()});
  }
  for (const auto& [name, value] : json.at("other").items()) {
    text.other.emplace_back(name, value.get<std::string>());
  }
  return text;
}

}  // namespace hvxhost
