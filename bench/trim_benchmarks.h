// TrimFile of a whole file beside a plain copy of the same bytes.
#pragma once

#include "bench/bench_files.h"
#include "bench/plugin_file.h"
#include "bench/register.h"
#include "driver/plugin_library.h"

#include <filesystem>

namespace bench {

// Adds "trim/plugin" (when the plug-in trims) and "trim/copy".
void AddTrimBenchmarks(const driver::PluginLibrary* plugin, const AudioFile& source,
                       const std::filesystem::path& folder, BenchmarkList& list);

}  // namespace bench
