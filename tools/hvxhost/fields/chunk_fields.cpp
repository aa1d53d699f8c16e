/*
 * Turns an instrument and an ID3 chunk into one field each, the JSON value and the text rows built
 * side by side from the same data. Both functions only append to the caller's list. A chunk the
 * file lacks still gets its key, with null and no rows, so JSON readers find the key in either
 * case. The ID3 text arrives already read, as an optional; where it is empty, the chunk's place
 * and size are still told.
 */
#include "tools/hvxhost/fields/chunk_fields.h"

#include "tools/hvxhost/text/path_text.h"

#include <string>
#include <utility>

namespace hvxhost {

namespace {

using Json = nlohmann::ordered_json;
using Lines = std::vector<std::string>;

// C4 is MIDI note 60.
std::string NoteName(int note) {
  static const char* const kNames[] = {"C",  "C#", "D",  "D#", "E",  "F",
                                       "F#", "G",  "G#", "A",  "A#", "B"};
  // A negative note would give a negative index into kNames. Otherwise note 69 gives 69 % 12 = 9,
  // "A", and 69 / 12 - 1 = 4, so "A4"; notes 0 to 11 fall in octave -1.
  if (note < 0) return "?";
  return std::string(kNames[note % 12]) + std::to_string(note / 12 - 1);
}

// A mode outside 0 to 2 is worded as unknown, and the JSON value keeps its number.
const char* PlayMode(int16_t mode) {
  switch (mode) {
    case 0:
      return "none";
    case 1:
      return "forward";
    case 2:
      return "forward and backward";
  }
  return "unknown play mode";
}

}  // namespace

void InstrumentField(const AiffMetadata& m, FieldList& list) {
  if (!m.instrument) {
    list.Add("instrument", nullptr);
    return;
  }
  const Instrument& inst = *m.instrument;
  const auto loop = [](const Loop& l) {
    return Json{
        {"playMode", l.playMode}, {"beginMarker", l.beginMarker}, {"endMarker", l.endMarker}};
  };
  const auto n = [](int value) { return std::to_string(value); };
  Lines lines = {
      Row("instrument", "base note " + n(inst.baseNote) + " (" + NoteName(inst.baseNote) +
                            "), detune " + n(inst.detune) + " cents, notes " + n(inst.lowNote) +
                            " to " + n(inst.highNote) + ", velocities " + n(inst.lowVelocity) +
                            " to " + n(inst.highVelocity) + ", gain " + n(inst.gain) + " dB")};
  for (const auto& [label, l] :
       {std::pair{"sustain loop", inst.sustainLoop}, std::pair{"release loop", inst.releaseLoop}}) {
    // A loop with play mode 0 is not played, so its row says "none" without markers; the JSON
    // object holds the marker numbers all the same.
    lines.push_back(Row(label, std::string(PlayMode(l.playMode)) +
                                   (l.playMode != 0 ? ", from marker " + n(l.beginMarker) +
                                                          " to marker " + n(l.endMarker)
                                                    : "")));
  }
  list.Add("instrument",
           {{"baseNote", inst.baseNote},
            {"detune", inst.detune},
            {"lowNote", inst.lowNote},
            {"highNote", inst.highNote},
            {"lowVelocity", inst.lowVelocity},
            {"highVelocity", inst.highVelocity},
            {"gain", inst.gain},
            {"sustainLoop", loop(inst.sustainLoop)},
            {"releaseLoop", loop(inst.releaseLoop)}},
           lines);
}

void Id3Chunk(const AiffMetadata& m, const std::optional<Id3Text>& id3Text, FieldList& list) {
  if (!m.id3) {
    list.Add("id3", nullptr);
    return;
  }
  Json json = {{"offset", m.id3->offset}, {"size", m.id3->size}, {"held", m.id3->held}};
  // Fewer bytes held than claimed means the chunk runs past the end of the file: with 500 held of
  // 2000 claimed, the row gives 500 bytes and names 2000 as the claim.
  const std::string where = m.id3->held < m.id3->size
                                ? std::to_string(m.id3->held) + " bytes at " +
                                      std::to_string(m.id3->offset) + " (it claims " +
                                      std::to_string(m.id3->size) + ", past the end of the file)"
                                : "present: " + std::to_string(m.id3->size) + " bytes at " +
                                      std::to_string(m.id3->offset);
  Lines lines = {Row(
      "ID3", where + (Id3TextAvailable()
                          ? std::string()
                          : " (its text not shown: " + std::string(Id3TextUnavailable()) + ")"))};
  if (id3Text) {
    const Id3Text& id3 = *id3Text;
    json["text"] = ToJson(id3);
    const auto line = [&](const std::string& label, const std::string& text) {
      lines.push_back(Row("ID3 " + label, text));
    };
    for (const Id3Field& field : kId3Fields) {
      // Each table entry carries a pointer to a member of Id3Text, so a further plain text field
      // needs only an entry in kId3Fields. Empty fields get no row.
      const std::string& text = id3.*field.text;
      if (!text.empty()) line(field.label, "\"" + Printable(text) + "\"");
    }
    if (id3.lyrics) line("lyrics", "present");
    for (const Id3Picture& picture : id3.pictures) {
      line("picture", picture.type + ", " +
                          (picture.mime.empty() ? "" : Printable(picture.mime) + ", ") +
                          std::to_string(picture.bytes) + " bytes");
    }
    for (const auto& [name, text] : id3.other) line(Printable(name), "\"" + Printable(text) + "\"");
  } else {
    // A null text alone means that none was read from this chunk; textUnavailable beside it means
    // that this build cannot read ID3 text at all.
    json["text"] = nullptr;
    if (!Id3TextAvailable()) json["textUnavailable"] = Id3TextUnavailable();
  }
  list.Add("id3", json, lines);
}

}  // namespace hvxhost
