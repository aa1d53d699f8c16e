// hvxhost trim: a new AIFF file holding a range of frames of FILE, written by
// the plug-in (CheckTrim, then TrimFile).
#include "host/result.h"
#include "tools/hvxhost/commands/command.h"
#include "tools/hvxhost/output/output_file.h"
#include "tools/hvxhost/file/file_header.h"
#include "tools/hvxhost/host_view/frame_range.h"
#include "tools/hvxhost/host_view/plugin_session.h"
#include "tools/hvxhost/cli/errors.h"
#include "tools/hvxhost/text/path_text.h"

#include <algorithm>
#include <iostream>

namespace hvxhost {

namespace {

constexpr const char* kUsage =
    "usage: hvxhost trim FILE START COUNT -o OUT.aif [--strict] [--force]\n"
    "Has the plug-in write frames START to START + COUNT - 1 of FILE into a new\n"
    "AIFF file, samples unchanged. Frames that a truncated file lacks cannot be\n"
    "copied: such a range fails.\n"
    "  -o, --output PATH   the AIFF file to write; - for standard output\n"
    "  --strict            as for the other commands (a range past the sound data\n"
    "                      fails without it too)\n"
    "  --force             replace a read-only OUT.aif\n"
    "examples:\n"
    "  hvxhost trim take.aif 48000 96000 -o middle.aif   # 1 s to 3 s at 48 kHz\n";

}  // namespace

int RunTrim(Arguments args) {
  const auto parsed = ParseCommand(
      args, {{"output", 'o', true}, {"strict", 0, false}, {"force", 0, false}}, kUsage, 3, 3);
  if (!parsed) return kSuccess;
  const std::filesystem::path path = PathFromArgument(parsed->positional[0]);
  const auto start =
      static_cast<uint32_t>(ParseUnsigned(parsed->positional[1], "START", 0, UINT32_MAX));
  const auto count =
      static_cast<uint32_t>(ParseUnsigned(parsed->positional[2], "COUNT", 0, UINT32_MAX));
  const std::filesystem::path outputPath = OutputPath(*parsed);
  const std::filesystem::path pluginPath = PluginPath(*parsed);
  OutputFile output(outputPath, OutputRulesFor(*parsed, {path, pluginPath}));

  const Plugin plugin(pluginPath);
  const FileHeader header = ReadFileHeader(path);
  try {
    {
      ImportedFile file(plugin, path);
      const FileInfo info = file.GetFileInfo();
      if (!file.CanTrim()) {
        plugin.Fail(PathText(path), Selector::CheckTrim, ToInt(Result::CannotTrim));
      }
      // The plug-in copies whatever bytes lie at the range; a host asks only for
      // frames the file has.
      const uint64_t frames = static_cast<uint64_t>(info.frames < 0 ? 0 : info.frames);
      if (uint64_t{start} + count > frames) {
        throw Failure(PathText(path) + ": has " + std::to_string(info.frames) + " frames; " +
                      RangeText(start, count) + " lie past its end");
      }
      // The plug-in copies only frames the file holds, and refuses the rest.
      if (header.hasCommon && uint64_t{start} + count > header.framesPresent) {
        throw Failure(PathText(path) + ": " + RangeText(start, count) +
                      " reach past the sound data (" + header.TruncationText() + ")");
      }
      // About the size of the file written: its sound data and a header.
      const auto channels = static_cast<uint64_t>(std::max<int16_t>(header.channels, 1));
      const auto bytes = static_cast<uint64_t>(std::max<int16_t>(header.sampleSize, 1) + 7) / 8;
      plugin.TrimFile(path, output.WriterPath(), start, count, count * channels * bytes + 128);
    }
    // Closed first: a file still open cannot be replaced on every system.
    output.Commit();
  } catch (const Failure& failure) {
    throw Explained(failure, header);
  }
  ReportStream(output) << "trimmed " << ShowPath(path) << ": " << RangeText(start, count) << ", "
                       << count << " frames\n"
                       << "  wrote " << output.shown() << "\n";
  return kSuccess;
}

}  // namespace hvxhost
