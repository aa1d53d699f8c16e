// hvxhost trim: a new AIFF file holding a range of frames of FILE, written by
// the plug-in (CheckTrim, then TrimFile).
#include "host/result.h"
#include "tools/hvxhost/commands/command.h"
#include "tools/hvxhost/errors.h"
#include "tools/hvxhost/output_file.h"
#include "tools/hvxhost/plugin_session.h"

#include <iostream>

namespace hvxhost {

namespace {

constexpr const char* kUsage =
    "usage: hvxhost trim FILE START COUNT -o OUT.aif\n"
    "Has the plug-in write frames START to START + COUNT - 1 of FILE into a new\n"
    "AIFF file, samples unchanged.\n"
    "  -o, --output PATH   the AIFF file to write\n";

}  // namespace

int RunTrim(Arguments args) {
  const auto parsed = ParseCommand(args, {{"output", 'o', true}}, kUsage, 3, 3);
  if (!parsed) return kSuccess;
  const std::string path = parsed->positional[0];
  const auto start =
      static_cast<uint32_t>(ParseUnsigned(parsed->positional[1], "START", 0, UINT32_MAX));
  const auto count =
      static_cast<uint32_t>(ParseUnsigned(parsed->positional[2], "COUNT", 0, UINT32_MAX));
  OutputFile output(OutputPath(*parsed));

  const Plugin plugin(PluginPath(*parsed));
  {
    ImportedFile file(plugin, path);
    const FileInfo info = file.GetFileInfo();
    if (!file.CanTrim()) plugin.Fail(path, Selector::CheckTrim, ToInt(Result::CannotTrim));
    // The plug-in copies whatever bytes lie at the range; a host asks only for
    // frames the file has.
    if (uint64_t{start} + count > static_cast<uint64_t>(info.frames < 0 ? 0 : info.frames)) {
      throw Failure(path + ": has " + std::to_string(info.frames) + " frames; frames " +
                    std::to_string(start) + " to " + std::to_string(uint64_t{start} + count) +
                    " (exclusive) lie past its end");
    }
    plugin.TrimFile(path, output.temporary(), start, count);
  }
  // Closed first: a file still open cannot be replaced on every system, and
  // the destination may be the source itself.
  output.Commit();
  std::cout << "trimmed " << path << ": frames " << start << " to " << uint64_t{start} + count
            << " (exclusive), " << count << " frames\n"
            << "  wrote " << output.destination().string() << "\n";
  return kSuccess;
}

}  // namespace hvxhost
