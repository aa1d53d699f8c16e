// The host's view of a file's header, for the facts the plug-in does not
// report: the stored channel count, the compression type and how many frames
// the sound data really holds; and, when a file cannot be read, the reason in
// plain words. It is taken from the survey's walk by the plug-in's own rule,
// so the first COMM and SSND are the ones the plug-in reads. The plug-in
// still decides what is imported.
#pragma once

#include "aiff/comm_chunk.h"
#include "tools/hvxhost/file/byte_source.h"
#include "tools/hvxhost/file/header_survey.h"
#include "tools/hvxhost/file/stored_formats.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace hvxhost {

struct FileHeader {
  // Plain words when the file cannot be an AIFF file the plug-in reads
  // ("is a directory", "empty file", "not an AIFF file (RIFF/WAVE)", the
  // system's reason for a failed open, an unsupported compression, frames
  // without sound data); empty otherwise.
  std::string problem;
  bool opened = false;                // the file could be opened for reading
  uint32_t formType = 0;              // "AIFF" or "AIFC" when problem is empty
  bool hasCommon = false;             // a COMM chunk whose fields could be read
  int16_t channels = 0;               // numChannels as stored
  uint64_t frames = 0;                // what numSampleFrames means: packets x their frames
  CommCount count;                    // numSampleFrames as stored, and what it counts
  int16_t sampleSize = 0;             // bits
  double sampleRate = 0.0;            // as COMM stores it
  uint32_t compression = 0;           // AIFF-C compression type; 0 for plain AIFF
  std::string storedCompressionName;  // its name as the COMM chunk holds it, raw bytes
  bool hasSoundData = false;          // an SSND chunk was found
  uint64_t framesPresent = 0;         // whole frames the sound data holds, at most `frames`

  // A file the plug-in can open whose sound data ends before its last frame.
  bool truncated() const { return problem.empty() && hasCommon && framesPresent < frames; }
  // "truncated: N of M frames present".
  std::string TruncationText() const;
};

// The header as the plug-in's walk meets it in `survey`, whose bytes
// `source` reads; the file's own opening is file/survey.h's.
FileHeader HeaderAsHostSees(ByteSource& source, const HeaderSurvey& survey);
// The same of the file at `path`, opened once.
FileHeader ReadFileHeader(const std::filesystem::path& path);

// "COMM chunk too short (14 bytes)": why a COMM chunk cannot be read; empty
// for CommFault::None.
std::string CommFaultText(aiff::CommFault fault, const aiff::CommChunk& comm);

// "'ulaw' (µ-law)": an AIFF-C compression type and what it is.
std::string DescribeCompression(uint32_t code);

}  // namespace hvxhost
