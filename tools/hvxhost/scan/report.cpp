// scan's results as a table, as CSV and the summary of both and of JSON.
#include "tools/hvxhost/scan/report.h"

#include "tools/hvxhost/text/names.h"
#include "tools/hvxhost/text/path_text.h"

#include <algorithm>
#include <cstdio>
#include <map>

namespace hvxhost {

namespace {

// An AIFF-C record is grouped by its type and a plain AIFF, which has no compression text, by its
// format. Any other record, also an AIFF-C one without compression text, gives an empty key and
// joins no group.
std::string CompressionKey(const ScanRecord& record) {
  if (!record.compression.empty()) return record.compression;
  return record.format == "AIFF" ? "AIFF" : "";
}

std::string Plural(uint64_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace

// Every record counts towards the files and the verdicts, but only those with a key towards a
// compression type, so the groups may add up to fewer files than the total.
ScanSummary Summarize(const std::vector<ScanRecord>& records, const WalkCounts& walk) {
  ScanSummary summary;
  summary.walk = walk;
  std::map<std::string, CompressionCount> byType;
  for (const ScanRecord& record : records) {
    ++summary.files;
    ++summary.byVerdict[static_cast<int>(record.verdict)];
    const std::string key = CompressionKey(record);
    if (key.empty()) continue;  // not an AIFF file at all
    CompressionCount& count = byType[key];
    count.type = key;
    // Set again by each record of the type, so the last record's name stands.
    count.name = key == "AIFF" ? "uncompressed" : record.compressionName;
    ++count.files;
    if (record.verdict == Verdict::Imports) ++count.imports;
  }
  for (auto& entry : byType) summary.byCompression.push_back(entry.second);
  // The map hands the types over in the order of their text, and the stable sort keeps that order
  // among equal counts: ima4 with 5, sowt with 9 and ulaw with 5 come out as sowt, ima4, ulaw.
  std::stable_sort(
      summary.byCompression.begin(), summary.byCompression.end(),
      [](const CompressionCount& a, const CompressionCount& b) { return a.files > b.files; });
  return summary;
}

void PrintScanTable(std::ostream& out, const std::vector<ScanRecord>& records,
                    const std::vector<size_t>& shown, const ScanSummary& summary, bool withVerify) {
  // An empty record has the same fields as a full one, so it serves for the heading. Both calls
  // need the same withVerify, or the heading would have other columns than the rows.
  WriteTableHeading(out, RecordFields(ScanRecord{}, withVerify));
  // Each index in shown must be below records.size(), since operator[] does not check it.
  for (const size_t i : shown) WriteTableRow(out, RecordFields(records[i], withVerify));

  out << "\n"
      << Plural(summary.files, "file", "files") << ": "
      << summary.byVerdict[static_cast<int>(Verdict::Imports)] << " import, "
      << summary.byVerdict[static_cast<int>(Verdict::Truncated)] << " truncated, "
      << summary.byVerdict[static_cast<int>(Verdict::Refused)] << " refused, "
      << summary.byVerdict[static_cast<int>(Verdict::Unreadable)] << " unreadable\n";
  if (!summary.byCompression.empty()) {
    out << "by compression:\n";
    for (const CompressionCount& count : summary.byCompression) {
      const std::string label =
          count.type == "AIFF"
              ? "AIFF (uncompressed)"
              : "'" + count.type + "'" + (count.name.empty() ? "" : " (" + count.name + ")");
      // A group exists only once a file is counted in it, so equal numbers mean that all import,
      // never that both are zero.
      out << "  " << Padded(label, 44) << Padded(std::to_string(count.files), 7, true) << "  "
          << (count.imports == count.files ? "all import"
              : count.imports == 0         ? "none import"
                                           : std::to_string(count.imports) + " import")
          << "\n";
    }
  }
  if (summary.walk.otherFiles > 0 || summary.walk.folderLinks > 0) {
    out << "not scanned: " << Plural(summary.walk.otherFiles, "other file", "other files") << ", "
        << Plural(summary.walk.folderLinks, "link to a folder", "links to folders") << "\n";
  }
  PrintLeftovers(out, summary.walk);
}

void PrintLeftovers(std::ostream& out, const WalkCounts& walk) {
  for (const std::filesystem::path& path : walk.leftovers) {
    out << "not read: " << ShowPath(path)
        << ": the unfinished copy of an interrupted mend or output, safe to remove\n";
  }
}

void PrintScanCsv(std::ostream& out, const std::vector<ScanRecord>& records,
                  const std::vector<size_t>& shown) {
  // The choice of a verify column touches only table cells, so CSV leaves it at its default.
  WriteCsvHeading(out, RecordFields(ScanRecord{}));
  for (const size_t i : shown) WriteCsvRecord(out, RecordFields(records[i]));
}

nlohmann::ordered_json SummaryJson(const ScanSummary& summary) {
  nlohmann::ordered_json json;
  json["files"] = summary.files;
  nlohmann::ordered_json verdicts;
  // Verdicts with a count of zero are written too, so a reader finds each key.
  for (int v = 0; v < kVerdicts; ++v) {
    verdicts[VerdictName(static_cast<Verdict>(v))] = summary.byVerdict[v];
  }
  json["byVerdict"] = verdicts;
  nlohmann::ordered_json compressions = nlohmann::ordered_json::array();
  for (const CompressionCount& count : summary.byCompression) {
    compressions.push_back({{"compression", count.type},
                            {"name", count.name},
                            {"files", count.files},
                            {"imports", count.imports}});
  }
  json["byCompression"] = compressions;
  // Only the number of unfinished copies goes here; PrintLeftovers gives their paths.
  json["notScanned"] = {{"otherFiles", summary.walk.otherFiles},
                        {"linksToFolders", summary.walk.folderLinks},
                        {"unfinishedCopies", summary.walk.leftovers.size()}};
  return json;
}

}  // namespace hvxhost
