// What scan finds out about each file of a sound library: whether the
// plug-in imports it as a host would, and if not, its answer and the reason
// in plain words; and the file's format.
#pragma once

#include "tools/hvxhost/host_view/audio_stream.h"
#include "tools/hvxhost/fields/field_list.h"
#include "tools/hvxhost/file/header_survey.h"
#include "tools/hvxhost/file/survey.h"
#include "tools/hvxhost/host_view/plugin_session.h"
#include "tools/hvxhost/host_view/verdict.h"
#include "tools/hvxhost/batch/folder_walk.h"
#include "tools/hvxhost/tags/id3_text.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace hvxhost {

struct ScanRecord {
  std::string path;  // PathText: the system's bytes on POSIX systems, UTF-8 on Windows
  Verdict verdict = Verdict::Unreadable;
  std::optional<int32_t> result;  // the plug-in's answer when it refused or stopped
  std::string selector;           // the call that answered it
  std::string reason;             // plain words, empty when it imports
  std::vector<std::string> warnings;
  std::vector<HeaderWarning> headerWarnings;  // what is inconsistent in the header
  std::optional<Id3Text> id3;                 // the ID3 chunk's text, where TagLib reads it
  std::string format;                         // "AIFF" or "AIFF-C"; empty when the file is none
  std::optional<int32_t> channels;            // stored
  std::optional<uint32_t> deliveredTogether;  // by the plug-in
  std::optional<double> sampleRate;
  std::optional<uint64_t> frames;
  std::optional<uint64_t> framesPresent;
  std::optional<int32_t> bits;        // stored sample width
  std::string compression;            // AIFF-C compression type; empty for AIFF
  std::string compressionName;        // what the type is
  std::string storedCompressionName;  // the name the file gives it; Printable where not UTF-8
  std::string sampleType;             // the plug-in's SampleType name
  std::optional<bool> identical;      // --verify: every sample equals libsndfile's
  std::string verifyText;

  std::optional<double> DurationSeconds() const;
};

// Each fact of a record once, for its JSON, CSV and table looks; the table
// with a column of --verify's answers where `verifyColumn`.
FieldList RecordFields(const ScanRecord& record, bool verifyColumn = false);
nlohmann::ordered_json ToJson(const ScanRecord& record);
ScanRecord RecordFromJson(const nlohmann::json& json);

struct ScanOptions {
  bool verify = false;
  uint32_t requestFrames = kDefaultRequestFrames;
};

// What else is to be found out of a scanned file, told its open, its survey
// and its record when the record is complete, so that it opens the file no
// more.
using AlsoOfTheFile =
    std::function<void(const ReadableFile& file, const FileSurvey& survey, const ScanRecord&)>;

// Never throws for a file's sake: what goes wrong is the record's verdict.
// `also`, where given, is told of every file that was opened.
ScanRecord ScanFile(const Plugin& plugin, const ScanEntry& entry, const ScanOptions& options,
                    const AlsoOfTheFile& also = {});

}  // namespace hvxhost
