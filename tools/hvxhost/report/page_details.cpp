/*
 * Gathers what the page shows of one file: its chunk list, a shell command that mends it and a
 * small waveform. PageDetails fills a JSON object in that order and keeps what it has when a later
 * part throws. The chunks come from the survey alone, the mend is planned from a stream over the
 * file, and the peaks come from samples read through the plug-in.
 */
#include "tools/hvxhost/report/page_details.h"

#include "tools/hvxhost/file/file_stream.h"
#include "tools/hvxhost/mend/mend_plan.h"
#include "tools/hvxhost/host_view/audio_stream.h"
#include "tools/hvxhost/text/names.h"
#include "tools/hvxhost/text/path_text.h"
#include "tools/hvxhost/waveform/picture.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <fstream>
#include <memory>

namespace hvxhost {

namespace {

using Json = nlohmann::ordered_json;

Json Chunks(const HeaderSurvey& survey) {
  Json chunks = Json::array();
  for (const SurveyChunk& chunk : survey.chunks) {
    Json entry = {{"id", FourCharCode(chunk.id)}, {"offset", chunk.offset}, {"size", chunk.ckSize}};
    // Present only where the file holds fewer bytes than the chunk's size claims.
    if (chunk.held < chunk.ckSize) entry["held"] = chunk.held;
    chunks.push_back(entry);
  }
  return chunks;
}

// The mend that fixes the file, plainly, or with narrowing where that alone
// does; null where mend has nothing to do or cannot.
Json Mend(const HeaderSurvey& survey, std::istream& in, const std::string& pathText) {
  // The plain plan is tried first, so the command carries the lossy option only where the plain
  // one gives nothing to run.
  for (const bool lossy : {false, true}) {
    MendOptions options;
    options.allowLossy = lossy;
    // The pass before may have left end-of-file or failure set, and reads on such a stream fail.
    in.clear();
    const MendPlan plan = PlanMend(survey, in, options);
    if (!plan.cannot.empty() || plan.steps.empty()) continue;
    Json steps = Json::array();
    for (const MendStep& step : plan.steps) steps.push_back(step.detail);
    return {{"command", MendCommand(pathText, lossy)}, {"steps", steps}};
  }
  return nullptr;
}

Json Peaks(const Plugin& plugin, const std::filesystem::path& path, const ReadableFile& opened) {
  ImportedFile file(plugin, path, opened);
  const FileInfo info = file.GetFileInfo();
  const uint64_t frames = info.frames > 0 ? static_cast<uint64_t>(info.frames) : 0;
  if (frames == 0 || info.channels == 0) return nullptr;
  constexpr uint64_t kWhole = uint64_t{kThumbnailColumns} * kThumbnailBlockFrames;
  // With 60 frames there are 60 columns, with 50,000 there are 100 over all frames, and from
  // 102,400 on the count stays at 102,400.
  const uint64_t counted = std::min(frames, kWhole);
  // A file shorter than the columns has a column per frame.
  WaveformColumns columns(
      info.channels, static_cast<uint32_t>(std::min<uint64_t>(kThumbnailColumns, frames)), counted);
  const auto add = [&](const ChannelBuffers& buffers, uint32_t count) {
    columns.Add(buffers, count);
  };
  if (frames <= kWhole) {
    ReadAudio(file, WholeFile(info), add);
  } else {
    // Block i, of exactly kThumbnailBlockFrames frames, is column i.
    for (uint32_t column = 0; column < kThumbnailColumns; ++column) {
      ReadPlan plan;
      // Multiplying first keeps the spread even: of 1,024,000 frames, column 1 starts at 10,240
      // and column 99 at 1,013,760. With more than 102,400 frames the starts lie at least 1,024
      // apart, so blocks neither overlap nor run past the end.
      plan.start = static_cast<int64_t>(frames * column / kThumbnailColumns);
      plan.frames = kThumbnailBlockFrames;
      ReadAudio(file, plan, add);
    }
  }
  const auto hundredths = [](float value) {
    // NaN and infinity become 0, as lround has no defined result for them; 0.256 becomes 26.
    if (!std::isfinite(value)) return 0;
    return static_cast<int>(std::lround(std::clamp(value, -1.0f, 1.0f) * 100.0f));
  };
  Json peaks = Json::array();
  for (uint32_t column = 0; column < columns.columns(); ++column) {
    // Starting from zero keeps the centre line in each column: samples from 0.2 to 0.5 give 0 and
    // 50, and a column without samples gives 0 and 0.
    float low = 0.0f, high = 0.0f;
    for (uint32_t channel = 0; channel < columns.channels(); ++channel) {
      const ColumnSpan& span = columns.At(channel, column);
      if (span.empty()) continue;
      low = std::min(low, span.min);
      high = std::max(high, span.max);
    }
    peaks.push_back(hundredths(low));
    peaks.push_back(hundredths(high));
  }
  return peaks;
}

}  // namespace

std::string MendCommand(const std::string& pathText, bool lossy) {
  std::string command = "hvxhost mend ";
  if (lossy) command += "--lossy-fl64-to-fl32 ";
  command += "-o mended ";
  const std::string path = Utf8Text(pathText);
#ifdef _WIN32
  // A Windows name holds no '"'.
  return command + "\"" + path + "\"";
#else
  // A single quote cannot stand inside single quotes, so each one closes the string, adds an
  // escaped quote and opens it again: it's becomes 'it'\''s'.
  std::string quoted = "'";
  for (char c : path) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return command + quoted + "'";
#endif
}

Json PageDetails(const Plugin& plugin, const std::filesystem::path& path, const ReadableFile& file,
                 const FileSurvey& survey, bool imports, bool thumbnail) {
  Json details = {{"chunks", Json::array()}, {"mend", nullptr}};
  if (!survey.bytes.aiff) return details;
  try {
    details["chunks"] = Chunks(survey.bytes);
    // Where the open only looked, the survey read the file by name.
    std::unique_ptr<std::istream> in;
    if (file.readable()) {
      in = std::make_unique<FileStream>(file);
    } else {
      in = std::make_unique<std::ifstream>(file.reach(), std::ios::binary);
    }
    if (!*in) return details;
    details["mend"] = Mend(survey.bytes, *in, PathText(path));
  } catch (const std::exception&) {
    // The page's details never change a file's verdict: what fails is left out.
    return details;
  }
  if (thumbnail && imports) {
    try {
      details["peaks"] = Peaks(plugin, path, file);
    } catch (const std::exception&) {
      details["peaks"] = nullptr;
    }
  }
  return details;
}

}  // namespace hvxhost
