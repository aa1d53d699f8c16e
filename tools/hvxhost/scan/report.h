// How scan shows its records: a table, CSV or JSON, with a summary by verdict
// and by compression type.
#pragma once

#include "tools/hvxhost/batch/folder_walk.h"
#include "tools/hvxhost/scan/scan_file.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace hvxhost {

struct CompressionCount {
  std::string type;  // "AIFF" for plain AIFF, else the AIFF-C type
  std::string name;
  uint64_t files = 0;
  uint64_t imports = 0;
};

struct ScanSummary {
  uint64_t files = 0;
  uint64_t byVerdict[kVerdicts] = {};           // indexed by Verdict
  std::vector<CompressionCount> byCompression;  // most files first
  WalkCounts walk;
};

ScanSummary Summarize(const std::vector<ScanRecord>& records, const WalkCounts& walk);

// The records of the indices `shown`, in that order; the summary of all.
void PrintScanTable(std::ostream& out, const std::vector<ScanRecord>& records,
                    const std::vector<size_t>& shown, const ScanSummary& summary, bool withVerify);
void PrintScanCsv(std::ostream& out, const std::vector<ScanRecord>& records,
                  const std::vector<size_t>& shown);
nlohmann::ordered_json SummaryJson(const ScanSummary& summary);
// Each unfinished copy the walk passed over, named so that it can be removed.
void PrintLeftovers(std::ostream& out, const WalkCounts& walk);

}  // namespace hvxhost
