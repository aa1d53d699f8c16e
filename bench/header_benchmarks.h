// Opening a file whose header holds a run of empty chunks (8 bytes each)
// between its COMM and SSND chunks, through the plug-in (OpenFile and
// GetFileInfo), beside a bare pread of those header bytes in 16 KiB reads:
// what reading the header costs, which an open cannot do without.
#pragma once

#include "bench/register.h"
#include "bench/results.h"
#include "driver/plugin_library.h"

#include <cstdint>
#include <filesystem>

namespace bench {

// Writes the file at `path`, `regionBytes` of empty chunks, and adds
// "header/plugin" (when the plug-in reads) and "header/pread".
void AddHeaderBenchmarks(const driver::PluginLibrary* plugin, const std::filesystem::path& path,
                         uint64_t regionBytes, BenchmarkList& list);

void PrintHeaderSummary(const Results& results, uint64_t regionBytes);

}  // namespace bench
