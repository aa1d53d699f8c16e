// What a mend tells of one file: its verdict, the steps, why, and the
// source's header warnings; as JSON too, which workers hand back, and as
// text; and the summary of a run's records in both looks.
#pragma once

#include "tools/hvxhost/mend/mend_plan.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace hvxhost {

// mended: a checked copy was kept; clean: nothing to mend, the host imports
// it as it is; cannot: the file cannot be mended, for the reason given;
// failed: a copy was written but did not pass its check, or could not be
// written, and nothing was kept.
enum class MendVerdict { Mended, Clean, Cannot, Failed };
const char* MendVerdictName(MendVerdict verdict);

struct MendRecord {
  std::string path;    // PathText: the system's bytes on POSIX systems, UTF-8 on Windows
  std::string output;  // PathText; empty when nothing was written
  MendVerdict verdict = MendVerdict::Failed;
  std::vector<MendStep> steps;
  std::string reason;                 // cannot or failed: why; mended: how it was checked
  std::vector<std::string> warnings;  // the source's header warnings
  // cannot: not for the file itself, but because its copy's place is taken
  // (something already there, a source, another copy, other names of it).
  bool placeTaken = false;
};

nlohmann::ordered_json ToJson(const MendRecord& record);
MendRecord MendRecordFromJson(const nlohmann::json& json);
// The record's lines; `dryRun` says "to mend" for mended, `verbose` says
// how a copy was checked.
void WriteText(std::ostream& out, const MendRecord& record, bool dryRun, bool verbose);

struct MendSummary {
  uint64_t files = 0;
  uint64_t byVerdict[4] = {};
  uint64_t placeTaken = 0;  // of those that cannot be mended
  std::map<std::string, uint64_t> byMend;
  bool dryRun = false;
};
MendSummary Summarize(const std::vector<MendRecord>& records, bool dryRun);

nlohmann::ordered_json ToJson(const MendSummary& summary);
void WriteText(std::ostream& out, const MendSummary& summary);

}  // namespace hvxhost
