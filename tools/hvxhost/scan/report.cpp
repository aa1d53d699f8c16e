// scan's results as a table, as CSV and the summary of both and of JSON.
#include "tools/hvxhost/scan/report.h"

#include "tools/hvxhost/text/names.h"
#include "tools/hvxhost/text/path_text.h"

#include <algorithm>
#include <cstdio>
#include <map>

namespace hvxhost {

namespace {

template <typename T>
std::string Or(const std::optional<T>& value, const char* missing = "-") {
  return value ? std::to_string(*value) : std::string(missing);
}

std::string Rate(const std::optional<double>& rate) {
  return rate ? ShortNumber(static_cast<float>(*rate)) : std::string("-");
}

// Padded to `width` characters, counted as UTF-8 (a name may hold "µ").
std::string Padded(const std::string& text, size_t width, bool right = false) {
  const auto length = static_cast<size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
  if (length >= width) return text;
  const std::string fill(width - length, ' ');
  return right ? fill + text : text + fill;
}

std::string CompressionKey(const ScanRecord& record) {
  if (!record.compression.empty()) return record.compression;
  return record.format == "AIFF" ? "AIFF" : "";
}

std::string Plural(uint64_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace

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
    count.name = key == "AIFF" ? "uncompressed" : record.compressionName;
    ++count.files;
    if (record.verdict == Verdict::Imports) ++count.imports;
  }
  for (auto& entry : byType) summary.byCompression.push_back(entry.second);
  std::stable_sort(
      summary.byCompression.begin(), summary.byCompression.end(),
      [](const CompressionCount& a, const CompressionCount& b) { return a.files > b.files; });
  return summary;
}

namespace {

// One line of the table: the columns of `cells` at their widths, numbers
// to the right, then the file.
void PrintRow(std::ostream& out, const std::vector<std::string>& cells, bool withVerify) {
  struct Column {
    size_t width;
    bool right;
  };
  // The rate's column holds a rate between whole numbers: "44055.945".
  static const Column kColumns[] = {{10, false}, {6, false},  {3, true},  {9, true},
                                    {4, true},   {11, false}, {11, true}, {12, false}};
  size_t i = 0;
  for (const Column& column : kColumns)
    out << Padded(cells[i++], column.width, column.right) << "  ";
  if (withVerify) out << Padded(cells[i], 9) << "  ";
  out << cells.back() << "\n";
}

}  // namespace

void PrintScanTable(std::ostream& out, const std::vector<ScanRecord>& records,
                    const std::vector<size_t>& shown, const ScanSummary& summary, bool withVerify) {
  PrintRow(out,
           {"verdict", "format", "ch", "rate", "bits", "compression", "frames", "duration",
            "verify", "file"},
           withVerify);
  for (const size_t i : shown) {
    const ScanRecord& record = records[i];
    const auto duration = record.DurationSeconds();
    PrintRow(out,
             {VerdictName(record.verdict), record.format.empty() ? "-" : record.format,
              Or(record.channels), Rate(record.sampleRate), Or(record.bits),
              record.compression.empty() ? "-" : record.compression, Or(record.frames),
              duration ? ClockTime(*duration) : "-",
              !record.identical   ? "-"
              : *record.identical ? "identical"
                                  : "DIFFERS",
              ShowPathText(record.path)},
             withVerify);
    const std::string indent(12, ' ');
    if (!record.reason.empty()) {
      out << indent << (record.result ? DescribeResult(*record.result) + ": " : std::string())
          << record.reason << "\n";
    }
    if (!record.storedCompressionName.empty() &&
        record.storedCompressionName != record.compressionName) {
      out << indent << "compression named \"" << Printable(record.storedCompressionName)
          << "\" in the file\n";
    }
    for (const std::string& warning : record.warnings) out << indent << "note: " << warning << "\n";
    for (const HeaderWarning& warning : record.headerWarnings) {
      out << indent << "header: " << warning.text << "\n";
    }
    if (record.identical && !*record.identical) out << indent << record.verifyText << "\n";
  }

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
  WriteCsvHeading(out, RecordFields(ScanRecord{}));
  for (const size_t i : shown) WriteCsvRecord(out, RecordFields(records[i]));
}

nlohmann::ordered_json SummaryJson(const ScanSummary& summary) {
  nlohmann::ordered_json json;
  json["files"] = summary.files;
  nlohmann::ordered_json verdicts;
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
  json["notScanned"] = {{"otherFiles", summary.walk.otherFiles},
                        {"linksToFolders", summary.walk.folderLinks},
                        {"unfinishedCopies", summary.walk.leftovers.size()}};
  return json;
}

}  // namespace hvxhost
