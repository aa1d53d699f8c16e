/*
 * Gives the commands their common steps: reading options, finding the plug-in, settling the output
 * path, choosing where reports go and explaining trouble found in an input's header. ParseCommand
 * comes first, as it sets the verbosity that Note and ReportStream go by; its result then feeds
 * the small option readers. Mistakes in usage are thrown as UsageError, other trouble as Failure.
 */
#include "tools/hvxhost/commands/command.h"

#include "tools/hvxhost/platform/executable_path.h"
#include "tools/hvxhost/host_view/audio_stream.h"
#include "tools/hvxhost/cli/errors.h"
#include "tools/hvxhost/text/path_text.h"
#include "tools/hvxhost/cli/verbosity.h"

#include <algorithm>
#include <iostream>
#include <system_error>

namespace hvxhost {

namespace {

// Where a quiet command's reports go.
class NullBuffer : public std::streambuf {
 protected:
  // With no buffer set, characters arrive here one by one; giving the character back counts as
  // written, where EOF would turn the stream bad.
  int overflow(int c) override { return c; }
};

std::ostream& NullStream() {
  // Declared before the stream that points to it, so it is destroyed after it.
  static NullBuffer buffer;
  static std::ostream stream(&buffer);
  return stream;
}

}  // namespace

std::optional<ParsedArguments> ParseCommand(Arguments args, std::vector<OptionDefinition> options,
                                            const char* usage, size_t minPositional,
                                            size_t maxPositional) {
  options.push_back({"plugin", 0, true});
  options.push_back({"quiet", 'q', false});
  options.push_back({"verbose", 'v', false});
  ParsedArguments parsed = ParseArguments(args, options);
  if (parsed.Has("help")) {
    std::cout
        << usage
        << "  --plugin PATH       the plug-in to load (default: DeduroziZodi.hvx beside hvxhost,\n"
           "                      or where cmake --install puts it)\n"
           "  -q, --quiet         no progress line, no report of what was written\n"
           "  -v, --verbose       say on standard error what is done, step by step\n"
           "  -h, --help          this text\n";
    return std::nullopt;
  }
  // Stands after the help, so "-q -v -h" still prints it.
  if (parsed.Has("quiet") && parsed.Has("verbose")) throw UsageError("-q or -v, not both");
  SetVerbosity(parsed.Has("quiet"), parsed.Has("verbose"));
  if (parsed.positional.size() < minPositional) throw UsageError("too few arguments");
  if (parsed.positional.size() > maxPositional) {
    // Positions count from 0: with a maximum of 1, index 1 is the first argument too many.
    throw UsageError("unexpected argument '" + parsed.positional[maxPositional] + "'");
  }
  return parsed;
}

std::filesystem::path PluginPath(const ParsedArguments& parsed) {
  if (auto path = parsed.Value("plugin")) return PathFromArgument(*path);
  const std::filesystem::path executable = ExecutablePath();
  if (executable.empty()) {
    throw Failure("cannot tell where hvxhost is; name the plug-in with --plugin");
  }
  // Beside hvxhost in a build folder and on Windows; where cmake --install
  // puts it otherwise.
  const std::filesystem::path beside = executable.parent_path() / "DeduroziZodi.hvx";
  const std::filesystem::path installed = executable.parent_path() / HVXHOST_INSTALLED_PLUGIN;
  std::error_code error;
  // The installed place is taken only when a file is there and none is beside hvxhost. With
  // neither, the path beside is returned, though nothing is there. The error code keeps exists
  // from throwing.
  if (!std::filesystem::exists(beside, error) && std::filesystem::exists(installed, error)) {
    return installed.lexically_normal();
  }
  return beside;
}

uint32_t RequestFrames(const ParsedArguments& parsed) {
  const std::optional<std::string> text = parsed.Value("request-frames");
  if (!text) return kDefaultRequestFrames;
  // The upper bound, 16777216, keeps the cast from losing anything.
  return static_cast<uint32_t>(ParseUnsigned(*text, "--request-frames", 1, 1u << 24));
}

std::string RequestFramesHelp(const char* what) {
  return std::string("  --request-frames COUNT  frames per audio request") +
         (what != nullptr ? std::string(" ") + what : std::string()) + " (default " +
         std::to_string(kDefaultRequestFrames) + ")\n";
}

std::filesystem::path OutputPath(const ParsedArguments& parsed) {
  const auto output = parsed.Value("output");
  // "--output=" gives an empty value, refused like a missing one.
  if (!output || output->empty()) throw UsageError("-o OUTPUT is required");
  return PathFromArgument(*output);
}

OutputRules OutputRulesFor(const ParsedArguments& parsed,
                           std::vector<std::filesystem::path> inputs) {
  OutputRules rules;
  rules.force = parsed.Has("force");
  rules.inputs = std::move(inputs);
  return rules;
}

std::ostream& ReportStream(const OutputFile& output) {
  if (Quiet()) return NullStream();
  // Keeps the report's text out of data written to standard output.
  return output.toStandardOutput() ? std::cerr : std::cout;
}

void Warn(const std::string& text) { std::cerr << "hvxhost: warning: " << Printable(text) << "\n"; }

Failure Explained(const Failure& failure, const FileHeader& header) {
  // A problem goes before a truncation when the header has both.
  const std::string reason = !header.problem.empty() ? header.problem
                             : header.truncated()    ? header.TruncationText()
                                                     : std::string();
  const std::string text = failure.what();
  // A reason the message already contains is not said twice.
  if (reason.empty() || text.find(reason) != std::string::npos) return failure;
  return Failure(text + ": " + reason);
}

uint64_t AvailableFrames(const FileInfo& info, const FileHeader& header) {
  // A negative count becomes 0 before the cast, which would make it huge.
  const uint64_t frames = info.frames > 0 ? static_cast<uint64_t>(info.frames) : 0;
  // With 1000 frames told by the plug-in and 600 present, 600 count; without the header's common
  // part the plug-in's count stands alone.
  return header.hasCommon ? std::min(frames, header.framesPresent) : frames;
}

void CheckTruncation(const std::filesystem::path& path, const FileHeader& header, bool strict) {
  if (!header.truncated()) return;
  const std::string text = PathText(path) + ": " + header.TruncationText();
  if (strict) throw Failure(text);
  Warn(text + "; reading the frames that are there");
}

}  // namespace hvxhost
