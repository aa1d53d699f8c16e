// TrimFile of a whole file beside a plain copy of the same bytes.
#pragma once

#include "bench/bench_files.h"
#include "bench/plugin_host.h"
#include "bench/register.h"

#include <filesystem>

namespace bench {

// Adds "trim/plugin" (when the plug-in trims) and "trim/copy".
void AddTrimBenchmarks(const PluginLibrary* plugin, const AudioFile& source,
                       const std::filesystem::path& folder, BenchmarkList& list);

}  // namespace bench
