// What the library page shows of a file beyond scan's record: its chunks,
// the mend command that would fix it, and a small waveform.
#pragma once

#include "tools/hvxhost/file/survey.h"
#include "tools/hvxhost/host_view/plugin_session.h"
#include "tools/hvxhost/platform/readable_file.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <string>

namespace hvxhost {

// Thumbnail columns, and the frames read for each where a file holds more
// than both make: the file is read in that many blocks spread over it, so a
// thumbnail costs at most kThumbnailColumns × kThumbnailBlockFrames frames.
inline constexpr uint32_t kThumbnailColumns = 100;
inline constexpr uint32_t kThumbnailBlockFrames = 1024;

// "hvxhost mend -o mended 'PATH'", the path quoted for the system's shell.
std::string MendCommand(const std::string& pathText, bool lossy);

// "chunks": [{"id", "offset", "size"[, "held"]}], "mend": {"command",
// "steps"} or null, and with `thumbnail`, where the file imports, "peaks":
// the smallest and largest sample of each column over every channel in
// hundredths of full scale, [min, max, min, max, ...]. Of the file at `path`
// as scan opened and surveyed it: read through that open (by name, as the
// survey read it, only where the reading open was refused). Never throws
// for the file's sake: what cannot be read is left out.
nlohmann::ordered_json PageDetails(const Plugin& plugin, const std::filesystem::path& path,
                                   const ReadableFile& file, const FileSurvey& survey, bool imports,
                                   bool thumbnail);

}  // namespace hvxhost
