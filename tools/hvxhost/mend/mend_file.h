// Mending one file: what a copy that the host imports needs (a sample
// format the plug-in reads, a frame count that matches the sound data,
// consistent sizes and pad bytes, markers inside the sound), the copy
// written with every other chunk byte for byte in its order, and the copy
// checked before it is kept: read back chunk by chunk against the source,
// and imported through the plug-in and compared sample for sample with
// libsndfile's reading of the source where the build has libsndfile.
#pragma once

#include "tools/hvxhost/mend/destination.h"
#include "tools/hvxhost/reading/audio_stream.h"
#include "tools/hvxhost/reading/header_survey.h"
#include "tools/hvxhost/reading/stored_formats.h"
#include "tools/hvxhost/reading/plugin_session.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace hvxhost {

struct MendOptions {
  bool allowLossy = false;  // fl64 to fl32
  bool dryRun = false;
  bool force = false;  // replace read-only destinations; see also destination.force
  DestinationRules destination;
  uint32_t requestFrames = kDefaultRequestFrames;
};

// mended: a checked copy was kept; clean: nothing to mend, the host imports
// it as it is; cannot: the file cannot be mended, for the reason given;
// failed: a copy was written but did not pass its check, or could not be
// written, and nothing was kept.
enum class MendVerdict { Mended, Clean, Cannot, Failed };
const char* MendVerdictName(MendVerdict verdict);

struct MendStep {
  std::string kind;    // for the summary: "sowt to big-endian", "frame count", "pad bytes"
  std::string detail;  // with the figures: "frame count 1103 to 1104"
};

struct MendPlan {
  std::string cannot;  // why the file cannot be mended; empty when it can
  HeaderSurvey survey;
  SoundPlan sound;
  uint64_t frames = 0;   // of the copy
  uint64_t packets = 0;  // of the source's sound data that are copied
  std::vector<MendStep> steps;
  std::vector<size_t> leftOut;  // indices of survey chunks not copied
  bool clampMarkers = false;
};

// `source` is the file surveyed, for the chunks a plan must look into (MARK).
MendPlan PlanMend(const HeaderSurvey& survey, std::istream& source, const MendOptions& options);

// The copy, written from `source` as `plan` says.
void WriteMend(std::istream& source, const MendPlan& plan, std::ostream& out);

// Every chunk of the copy at `copy` against the source's: the same ids in
// the same order, the same bytes but where the plan changes them. Empty when
// they agree, else the first difference.
std::string CompareChunks(std::istream& source, const MendPlan& plan, std::istream& copy,
                          uint64_t copySize);

struct MendRecord {
  std::string path;    // PathText: the system's bytes on POSIX systems, UTF-8 on Windows
  std::string output;  // PathText; empty when nothing was written
  MendVerdict verdict = MendVerdict::Failed;
  std::vector<MendStep> steps;
  std::string reason;                 // cannot or failed: why; mended: how it was checked
  std::vector<std::string> warnings;  // the source's header warnings
};

nlohmann::ordered_json ToJson(const MendRecord& record);
MendRecord MendRecordFromJson(const nlohmann::json& json);

// Mends `source` into `destination` (which may be `source` itself: it is
// replaced only by a checked copy). Never throws for the file's sake.
MendRecord MendFile(const Plugin& plugin, const std::filesystem::path& source,
                    const std::filesystem::path& destination, const MendOptions& options);

}  // namespace hvxhost
