#include "tools/hvxhost/mend/mend_record.h"

#include "tools/hvxhost/text/json_name.h"

namespace hvxhost {

namespace {

constexpr const char* kVerdictNames[] = {"mended", "clean", "cannot", "failed"};

}  // namespace

const char* MendVerdictName(MendVerdict verdict) {
  return kVerdictNames[static_cast<int>(verdict)];
}

nlohmann::ordered_json ToJson(const MendRecord& record) {
  nlohmann::ordered_json steps = nlohmann::ordered_json::array();
  for (const MendStep& step : record.steps) {
    steps.push_back({{"kind", step.kind}, {"detail", step.detail}});
  }
  nlohmann::ordered_json json;
  PutName(json, "path", record.path);
  json["verdict"] = MendVerdictName(record.verdict);
  if (record.output.empty()) {
    json["output"] = nullptr;
    json["outputBytes"] = nullptr;
  } else {
    PutName(json, "output", record.output);
  }
  json["mends"] = steps;
  json["reason"] = record.reason;
  json["warnings"] = record.warnings;
  return json;
}

MendRecord MendRecordFromJson(const nlohmann::json& json) {
  MendRecord record;
  record.path = TakeName(json, "path");
  const std::string verdict = json.at("verdict").get<std::string>();
  for (int v = 0; v < 4; ++v) {
    if (verdict == kVerdictNames[v]) record.verdict = static_cast<MendVerdict>(v);
  }
  if (!json.at("output").is_null()) record.output = TakeName(json, "output");
  for (const auto& step : json.at("mends")) {
    record.steps.push_back(
        {step.at("kind").get<std::string>(), step.at("detail").get<std::string>()});
  }
  record.reason = json.at("reason").get<std::string>();
  record.warnings = json.at("warnings").get<std::vector<std::string>>();
  return record;
}

}  // namespace hvxhost
