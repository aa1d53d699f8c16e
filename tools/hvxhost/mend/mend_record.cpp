#include "tools/hvxhost/mend/mend_record.h"

#include "tools/hvxhost/fields/field_list.h"
#include "tools/hvxhost/text/json_name.h"

namespace hvxhost {

namespace {

constexpr const char* kVerdictNames[] = {"mended", "clean", "cannot", "failed"};

}  // namespace

const char* MendVerdictName(MendVerdict verdict) {
  return kVerdictNames[static_cast<int>(verdict)];
}

namespace {

// Each fact of a record once, as a field (its JSON look).
FieldList MendFields(const MendRecord& record) {
  using Json = nlohmann::ordered_json;
  FieldList list;
  Json path;
  PutName(path, "path", record.path);
  list.Merge(path);
  list.Add("verdict", MendVerdictName(record.verdict));
  Json output = {{"output", nullptr}, {"outputBytes", nullptr}};
  if (!record.output.empty()) PutName(output, "output", record.output);
  list.Merge(output);
  Json steps = Json::array();
  for (const MendStep& step : record.steps) {
    steps.push_back({{"kind", step.kind}, {"detail", step.detail}});
  }
  list.Add("mends", steps);
  list.Add("reason", record.reason);
  list.Add("warnings", record.warnings);
  return list;
}

}  // namespace

nlohmann::ordered_json ToJson(const MendRecord& record) { return ToJson(MendFields(record)); }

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
