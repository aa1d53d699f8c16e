// What info tells of one file, each fact once as a field (field_list.h):
// the file's size and format, what the plug-in reports, the verdict, the
// header's warnings, the chunks besides sound, ID3 text and the levels.
#pragma once

#include "tools/hvxhost/fields/field_list.h"
#include "tools/hvxhost/file/aiff_metadata.h"
#include "tools/hvxhost/file/file_header.h"
#include "tools/hvxhost/file/header_survey.h"
#include "tools/hvxhost/host_view/levels.h"
#include "tools/hvxhost/host_view/plugin_session.h"
#include "tools/hvxhost/host_view/verdict.h"
#include "tools/hvxhost/tags/id3_text.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace hvxhost {

struct InfoOptions {
  bool levels = true;
  bool chunks = false;
};

struct FileReport {
  std::string path;  // as given: the system's bytes on POSIX systems, UTF-8 on Windows
  std::optional<uint64_t> fileSize;
  FileHeader header;
  AiffMetadata metadata;
  std::vector<HeaderWarning> headerWarnings;
  std::optional<Id3Text> id3;
  bool imported = false;
  FileInfo info;  // channels: every channel of the file
  uint32_t deliveredTogether = 0;
  std::vector<ChannelLevel> levels;
  std::optional<int32_t> result;  // the plug-in's answer when it refused
  std::string error;              // empty when the plug-in read the file
  Judgement judgement;            // as scan judges the file
};

FieldList FileFields(const FileReport& report, const InfoOptions& options);

}  // namespace hvxhost
