// The survey of a file's header: its chunks walked both as the host walks
// them and as the writer meant them (chunk_walks.h), the COMM and SSND chunks
// decoded, and every inconsistency of the header named once, with its
// figures and with what the host imports because of it. The file is only
// read: its chunk headers and the small chunks a warning needs.
#pragma once

#include "aiff/comm_chunk.h"
#include "tools/hvxhost/file/chunk_walks.h"
#include "tools/hvxhost/file/stored_formats.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hvxhost {

// Each kind of inconsistency a survey finds, named in reports as
// WarningKindName says.
enum class WarningKind {
  Frames,       // the frame count against the sound data
  FormSize,     // the FORM size against the file
  CutShort,     // the file ends inside its last chunk, which the FORM size counts
  AfterForm,    // bytes after a FORM chunk whose size is right
  ByteSwapped,  // sizes stored little-endian
  PadByte,      // an odd chunk without its pad byte
  PastEnd,      // a chunk claims more than the file holds
  Wraps,        // a size that wraps the host's 32-bit offsets
  ZeroRun,      // chunk headers of zeros
  Gap,          // bytes that are no chunk, with chunks after them
  SsndOffset,   // an SSND offset or block size not 0
  Duplicate,    // a second COMM or SSND
  Markers,      // markers past the last frame
  Trailing,     // bytes that are no chunk, where the walks end
};
inline constexpr int kWarningKinds = 14;
// "frames", "form-size", "cut-short", ...
const char* WarningKindName(WarningKind kind);
// The kind of that name; none for a name that is none.
std::optional<WarningKind> WarningKindNamed(std::string_view name);

// The short answer for a header whose sizes are all stored the wrong way
// round: the plug-in's walk, reading them big-endian, finds nothing.
inline constexpr const char* kByteSwappedSizes =
    "header sizes are little-endian (as sox -L writes them)";

struct HeaderWarning {
  WarningKind kind = WarningKind::Frames;
  std::string text;  // the figures, then what the host does because of it
};

struct HeaderSurvey {
  bool aiff = false;  // FORM header of type AIFF or AIFC
  uint64_t fileSize = 0;
  uint32_t formSize = 0;
  uint32_t formType = 0;
  std::vector<SurveyChunk> chunks;      // in file order, as the writer meant them
  std::vector<SurveyChunk> hostChunks;  // as the plug-in's walk meets them
  std::vector<ByteRun> zeroRuns;
  std::vector<ByteRun> gaps;
  std::optional<size_t> comm;  // the first COMM, as the host reads it
  std::optional<size_t> ssnd;  // the first SSND
  aiff::CommFault commFault = aiff::CommFault::None;
  aiff::CommChunk common;
  uint32_t ssndOffset = 0;
  uint32_t ssndBlockSize = 0;
  uint64_t soundStart = 0;               // the first sample frame
  uint64_t soundBytes = 0;               // bytes of sample frames in the file
  std::optional<StoredPackets> packets;  // none for a compression nothing here knows
  uint64_t framesHeld = 0;               // whole frames the sound data holds
  std::optional<uint64_t> trailingAt;    // bytes that are no chunk, where the walk stopped
  uint64_t afterForm = 0;                // bytes after a FORM chunk whose size is right
  bool byteSwapped = false;              // the sizes are stored little-endian
  bool cutShort = false;                 // the file ends inside its last chunk
  std::vector<HeaderWarning> warnings;
};

nlohmann::ordered_json ToJson(const std::vector<HeaderWarning>& warnings);
std::vector<HeaderWarning> HeaderWarningsFromJson(const nlohmann::json& json);

HeaderSurvey SurveyHeader(ByteSource& source);
HeaderSurvey SurveyHeader(std::istream& in, uint64_t fileSize);

}  // namespace hvxhost
