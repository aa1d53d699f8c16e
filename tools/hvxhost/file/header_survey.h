// A file's chunks as a repair sees them: walked the way the file's writer
// meant them rather than by the plug-in's walk (aiff/chunk_walk.h), which
// cannot step differently: a missing pad byte is recognised and stepped over,
// a chunk that runs past the end is cut at it, and offsets are 64-bit,
// with every inconsistency of the header named with its figures and with
// what the host imports because of it. The file is only read: its chunk
// headers and the small chunks a warning needs (a file of up to 256 KiB at
// once, so a scan of many small files costs few system calls).
#pragma once

#include "aiff/comm_chunk.h"
#include "tools/hvxhost/file/stored_formats.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <istream>
#include <optional>
#include <string>
#include <vector>

namespace hvxhost {

struct SurveyChunk {
  uint32_t id = 0;
  uint64_t offset = 0;      // of the chunk header
  uint32_t ckSize = 0;      // as stored
  uint64_t held = 0;        // data bytes the file holds: ckSize, or less at the end
  bool padMissing = false;  // odd ckSize and the next chunk follows without a pad byte
  uint64_t dataStart() const { return offset + 8; }
};

struct HeaderWarning {
  std::string kind;  // "frames", "form-size", "pad-byte", "past-end", "ssnd-offset",
                     // "duplicate", "markers", "trailing"
  std::string text;  // the figures, then what the host does because of it
};

struct HeaderSurvey {
  bool aiff = false;  // FORM header of type AIFF or AIFC
  uint64_t fileSize = 0;
  uint32_t formSize = 0;
  uint32_t formType = 0;
  std::vector<SurveyChunk> chunks;  // in file order
  std::optional<size_t> comm;       // the first COMM, as the host reads it
  std::optional<size_t> ssnd;       // the first SSND
  aiff::CommFault commFault = aiff::CommFault::None;
  aiff::CommChunk common;
  uint32_t ssndOffset = 0;
  uint32_t ssndBlockSize = 0;
  uint64_t soundStart = 0;               // the first sample frame
  uint64_t soundBytes = 0;               // bytes of sample frames in the file
  std::optional<StoredPackets> packets;  // none for a compression nothing here knows
  uint64_t framesHeld = 0;               // whole frames the sound data holds
  std::optional<uint64_t> trailingAt;    // bytes that are no chunk, where the walk stopped
  std::vector<HeaderWarning> warnings;
};

nlohmann::ordered_json ToJson(const std::vector<HeaderWarning>& warnings);
std::vector<HeaderWarning> HeaderWarningsFromJson(const nlohmann::json& json);

// The survey of a regular file at `path`; none when it cannot be read
// (other reports say why).
std::optional<HeaderSurvey> TrySurveyHeader(const std::filesystem::path& path);
// An "ID3 " (or "id3 ") chunk, where tag writers put ID3 text.
bool HasId3Chunk(const HeaderSurvey& survey);

HeaderSurvey SurveyHeader(std::istream& in, uint64_t fileSize);
// Throws a Failure when the file cannot be opened.
HeaderSurvey SurveyHeader(const std::filesystem::path& path);

}  // namespace hvxhost
