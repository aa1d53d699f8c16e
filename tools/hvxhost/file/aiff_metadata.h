// What an AIFF file holds besides its sound, read by hvxhost itself from
// the chunks of its survey (the writer's walk): the chunk list, the text chunks (NAME, AUTH, "(c)
// ", ANNO), comments (COMT), markers (MARK), the instrument (INST) and whether an ID3 chunk is
// present. The file is only read, every chunk is checked against the file's length, and nothing
// read is larger than a fixed bound, so any file is safe to give.
#pragma once

#include "tools/hvxhost/file/byte_source.h"
#include "tools/hvxhost/file/header_survey.h"

#include <cstdint>
#include <filesystem>
#include <istream>
#include <optional>
#include <string>
#include <vector>

namespace hvxhost {

struct ChunkEntry {
  std::string id;       // four characters, unprintable ones as '?'
  uint64_t offset = 0;  // of the chunk header in the file
  uint32_t size = 0;    // the header's ckSize, without the pad byte
  uint64_t held = 0;    // of those, the bytes the file holds
};

struct TextChunk {
  std::string id;  // "NAME", "AUTH", "(c) " or "ANNO"
  std::string text;
};

struct Comment {
  uint32_t timeStamp = 0;  // seconds since 1904-01-01 00:00 UTC, as stored
  int16_t marker = 0;      // the marker it refers to, 0 for none
  std::string text;
};

struct Marker {
  int16_t id = 0;
  uint32_t position = 0;  // frame
  std::string name;
};

struct Loop {
  int16_t playMode = 0;  // 0 no looping, 1 forward, 2 forward and backward
  int16_t beginMarker = 0;
  int16_t endMarker = 0;
};

struct Instrument {
  int8_t baseNote = 0;  // MIDI note number
  int8_t detune = 0;    // cents
  int8_t lowNote = 0;
  int8_t highNote = 0;
  int8_t lowVelocity = 0;
  int8_t highVelocity = 0;
  int16_t gain = 0;  // dB
  Loop sustainLoop;
  Loop releaseLoop;
};

struct AiffMetadata {
  std::string formType;  // "AIFF", "AIFC", or what the FORM header holds
  std::vector<ChunkEntry> chunks;
  std::vector<TextChunk> texts;
  std::vector<Comment> comments;
  std::vector<Marker> markers;
  std::optional<Instrument> instrument;
  std::optional<ChunkEntry> id3;
  // What the chunks' data holds that a well-formed one has not: "MARK holds
  // 1 of the 3 markers it announces". Listed, not fatal; what is wrong with
  // the chunks themselves is the survey's warnings.
  std::vector<std::string> notes;
};

// Limits that keep a hostile file from costing much.
inline constexpr size_t kMaxListedChunks = 4096;
inline constexpr uint32_t kMaxTextBytes = 65536;

// Reads the chunks of the file at `path`. Empty formType when the file does
// not start with a FORM header (then nothing else is read); a Failure when
// it cannot be opened.
AiffMetadata ReadAiffMetadata(const std::filesystem::path& path);

// The same from a stream of `fileSize` bytes.
AiffMetadata ReadAiffMetadata(std::istream& in, uint64_t fileSize);
// The chunks of `survey`, whose bytes `source` reads.
AiffMetadata ReadAiffMetadata(ByteSource& source, const HeaderSurvey& survey);

// "1904-01-01 00:00:00" style, UTC.
std::string MacTimeStamp(uint32_t seconds);

}  // namespace hvxhost
