/*
 * Builds one field list per mend record and one per run summary, from which both the JSON and the
 * text are made, and reads a record back from its JSON. ToJson and WriteText share MendFields for
 * a record and SummaryFields for a summary; a dry run or verbose look changes only the record's
 * text lines. Summarize folds the records into the counts that SummaryFields shows. The verdict
 * names are the words in the text, the values in the JSON and the keys of the summary.
 */
#include "tools/hvxhost/mend/mend_record.h"

#include "tools/hvxhost/fields/field_list.h"
#include "tools/hvxhost/text/json_name.h"
#include "tools/hvxhost/text/path_text.h"

#include <set>

namespace hvxhost {

namespace {

// Indexed by the value of MendVerdict, so the order must be that of the enumerators: Mended is 0,
// Failed is 3. The loops up to 4 below and byVerdict in MendSummary rely on the same count.
constexpr const char* kVerdictNames[] = {"mended", "clean", "cannot", "failed"};

}  // namespace

const char* MendVerdictName(MendVerdict verdict) {
  return kVerdictNames[static_cast<int>(verdict)];
}

namespace {

// How the text look says a record: as a dry run or not, verbose or not.
struct TextLook {
  bool dryRun = false;
  bool verbose = false;
};

// The record's first line: its verdict, the file, and where its copy went
// or why none did.
std::string HeadLine(const MendRecord& record, const TextLook& look) {
  const std::string verdict = look.dryRun && record.verdict == MendVerdict::Mended
                                  ? "to mend"
                                  : MendVerdictName(record.verdict);
  // Pads the verdict to 8 columns so that the paths line up: "mended" gets 2 spaces, "to mend"
  // gets 1. The subtraction is unsigned, so a verdict of more than 8 characters would wrap to a
  // huge count.
  std::string line = verdict + std::string(8 - verdict.size(), ' ') + ShowPathText(record.path);
  // The reason of a mended file is left out here; MendFields gives it a line of its own when
  // verbose.
  if (record.verdict == MendVerdict::Mended) return line + " -> " + ShowPathText(record.output);
  return line + (record.reason.empty() ? "" : ": " + record.reason);
}

// Each fact of a record once, as a field in its JSON and text looks.
FieldList MendFields(const MendRecord& record, const TextLook& look) {
  using Json = nlohmann::ordered_json;
  const bool mended = record.verdict == MendVerdict::Mended;
  const bool wrong = record.verdict == MendVerdict::Cannot || record.verdict == MendVerdict::Failed;
  FieldList list;
  Json path;
  PutName(path, "path", record.path);
  list.Merge(path);
  list.Add("verdict", MendVerdictName(record.verdict), {HeadLine(record, look)});
  // Both keys start as null so that they are there even when nothing was written:
  // MendRecordFromJson reads "output" with at(), which throws on a missing key.
  Json output = {{"output", nullptr}, {"outputBytes", nullptr}};
  if (!record.output.empty()) PutName(output, "output", record.output);
  list.Merge(output);
  Json steps = Json::array();
  std::vector<std::string> stepLines;
  for (const MendStep& step : record.steps) {
    steps.push_back({{"kind", step.kind}, {"detail", step.detail}});
    // The JSON lists the steps for every verdict, the text only for a mended file.
    if (mended) stepLines.push_back("        " + Printable(step.detail));
  }
  list.Add("mends", steps, stepLines);
  std::vector<std::string> how;
  // Cannot and failed already show their reason in the head line, so only a mended file needs this
  // one.
  if (mended && look.verbose) how.push_back("        " + record.reason);
  list.Add("reason", record.reason, how);
  std::vector<std::string> warningLines;
  for (const std::string& warning : record.warnings) {
    // Warnings reach the text only where the file could not be mended or failed; for the other
    // verdicts they are in the JSON alone.
    if (wrong) warningLines.push_back("        warning: " + warning);
  }
  list.Add("warnings", record.warnings, warningLines);
  list.Add("placeTaken", record.placeTaken);
  return list;
}

}  // namespace

nlohmann::ordered_json ToJson(const MendRecord& record) { return ToJson(MendFields(record, {})); }

// The reverse of ToJson, so its keys must stay those of MendFields. A missing key or a value of
// the wrong type throws from at() or get().
MendRecord MendRecordFromJson(const nlohmann::json& json) {
  MendRecord record;
  record.path = TakeName(json, "path");
  const std::string verdict = json.at("verdict").get<std::string>();
  for (int v = 0; v < 4; ++v) {
    // A name that matches none leaves the record's default, Failed.
    if (verdict == kVerdictNames[v]) record.verdict = static_cast<MendVerdict>(v);
  }
  if (!json.at("output").is_null()) record.output = TakeName(json, "output");
  for (const auto& step : json.at("mends")) {
    record.steps.push_back(
        {step.at("kind").get<std::string>(), step.at("detail").get<std::string>()});
  }
  record.reason = json.at("reason").get<std::string>();
  record.warnings = json.at("warnings").get<std::vector<std::string>>();
  record.placeTaken = json.at("placeTaken").get<bool>();
  return record;
}

void WriteText(std::ostream& out, const MendRecord& record, bool dryRun, bool verbose) {
  WriteText(out, MendFields(record, {dryRun, verbose}));
}

MendSummary Summarize(const std::vector<MendRecord>& records, bool dryRun) {
  MendSummary summary;
  summary.dryRun = dryRun;
  for (const MendRecord& record : records) {
    ++summary.files;
    ++summary.byVerdict[static_cast<int>(record.verdict)];
    // Counted only together with Cannot, so placeTaken is never more than that verdict's count and
    // the unsigned subtraction in VerdictLine cannot wrap.
    if (record.verdict == MendVerdict::Cannot && record.placeTaken) ++summary.placeTaken;
    if (record.verdict != MendVerdict::Mended) continue;
    // A set, so that byMend counts files and not steps: a file with two steps of one kind and one
    // of another adds 1 to each kind.
    std::set<std::string> kinds;
    for (const MendStep& step : record.steps) kinds.insert(step.kind);
    for (const std::string& kind : kinds) ++summary.byMend[kind];
  }
  return summary;
}

namespace {

// The counts by verdict as one line; a file whose copy's place is taken is
// counted apart from those that cannot be mended, and only where there is one.
std::string VerdictLine(const MendSummary& summary) {
  const auto count = [&](MendVerdict v) { return summary.byVerdict[static_cast<int>(v)]; };
  const uint64_t failed = count(MendVerdict::Failed);
  std::string line =
      std::to_string(summary.files) + (summary.files == 1 ? " file: " : " files: ") +
      std::to_string(count(MendVerdict::Mended)) + (summary.dryRun ? " to mend, " : " mended, ") +
      std::to_string(count(MendVerdict::Clean)) + " need nothing, " +
      std::to_string(count(MendVerdict::Cannot) - summary.placeTaken) + " cannot be mended, ";
  if (summary.placeTaken > 0) {
    line += std::to_string(summary.placeTaken) + (summary.placeTaken == 1
                                                      ? " not written (its place is taken), "
                                                      : " not written (their place is taken), ");
  }
  return line + std::to_string(failed) + " failed" + (failed > 0 ? " (nothing kept of those)" : "");
}

// Each fact of a summary once, in its JSON and text looks. byVerdict's
// "cannot" counts every file of that verdict, those whose place is taken
// among them.
FieldList SummaryFields(const MendSummary& summary) {
  nlohmann::ordered_json byVerdict;
  for (int v = 0; v < 4; ++v) {
    byVerdict[MendVerdictName(static_cast<MendVerdict>(v))] = summary.byVerdict[v];
  }
  FieldList list;
  // An empty line sets the summary apart from what was printed before it; a run without files gets
  // none.
  if (summary.files > 0) list.Text({""});
  list.Add("files", summary.files);
  list.Add("byVerdict", byVerdict, {VerdictLine(summary)});
  list.Add("placeTaken", summary.placeTaken);
  std::vector<std::string> mendLines;
  for (const auto& [kind, files] : summary.byMend) {
    // The second space after "file:" makes up for the missing "s", so the kinds line up for counts
    // of equal width.
    mendLines.push_back("  " + std::to_string(files) + (files == 1 ? " file:  " : " files: ") +
                        kind);
  }
  list.Add("byMend", summary.byMend, mendLines);
  list.Add("dryRun", summary.dryRun);
  return list;
}

}  // namespace

nlohmann::ordered_json ToJson(const MendSummary& summary) { return ToJson(SummaryFields(summary)); }

void WriteText(std::ostream& out, const MendSummary& summary) {
  WriteText(out, SummaryFields(summary));
}

}  // namespace hvxhost
