// One look at a file's bytes for every report, check and repair: the file is
// opened once (read whole when small, so that the walks' many small reads
// cost no system calls), surveyed once (header_survey.h), and the host's view
// of its header and its chunks besides sound are taken from that survey.
#pragma once

#include "tools/hvxhost/file/aiff_metadata.h"
#include "tools/hvxhost/file/file_header.h"
#include "tools/hvxhost/file/header_survey.h"
#include "tools/hvxhost/platform/readable_file.h"

#include <cstdint>
#include <filesystem>
#include <istream>
#include <optional>

namespace hvxhost {

struct FileSurvey {
  FileHeader header;                 // the host's view; its problem says why a file cannot be read
  std::optional<uint64_t> fileSize;  // when the file could be opened
  HeaderSurvey bytes;                // empty where the file does not begin with FORM
  AiffMetadata metadata;
};

// Never throws for the file's sake: what cannot be read is header.problem.
FileSurvey SurveyFile(const std::filesystem::path& path);
// The same of a file opened and checked already; read through it where it is
// held open for reading.
FileSurvey SurveyFile(const ReadableFile& file);
// The same of a stream of `fileSize` bytes, already open.
FileSurvey SurveyStream(std::istream& in, uint64_t fileSize);

}  // namespace hvxhost
