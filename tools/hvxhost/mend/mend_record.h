// What a mend tells of one file: its verdict, the steps, why, and the
// source's header warnings; as JSON too, which workers hand back.
#pragma once

#include "tools/hvxhost/mend/mend_plan.h"

#include <nlohmann/json.hpp>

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
};

nlohmann::ordered_json ToJson(const MendRecord& record);
MendRecord MendRecordFromJson(const nlohmann::json& json);

}  // namespace hvxhost
