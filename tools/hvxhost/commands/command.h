// The commands of hvxhost and what they share: option parsing with --help
// and --plugin, and the exit statuses of errors.h.
#pragma once

#include "tools/hvxhost/output/output_file.h"
#include "tools/hvxhost/file/file_header.h"
#include "tools/hvxhost/host_view/plugin_session.h"
#include "tools/hvxhost/cli/arguments.h"
#include "tools/hvxhost/cli/errors.h"
#include "tools/hvxhost/cli/verbosity.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <ostream>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace hvxhost {

using Arguments = std::span<const std::string>;

struct Command {
  const char* name;
  const char* summary;
  int (*run)(Arguments args);
};

int RunInfo(Arguments args);
int RunDecode(Arguments args);
int RunTrim(Arguments args);
int RunWaveform(Arguments args);
int RunVerify(Arguments args);
int RunScan(Arguments args);
int RunMend(Arguments args);

// Parses a command's arguments with its options and --plugin; checks the
// number of positional arguments. For --help prints `usage`, then the
// options every command has, and answers nothing.
std::optional<ParsedArguments> ParseCommand(Arguments args, std::vector<OptionDefinition> options,
                                            const char* usage, size_t minPositional,
                                            size_t maxPositional);

// The plug-in's path and format description, for info and --version.
nlohmann::ordered_json PluginJson(const Plugin& plugin);
void PrintPlugin(std::ostream& out, const Plugin& plugin);

// --plugin, or DeduroziZodi.hvx beside hvxhost, or where an install puts it.
std::filesystem::path PluginPath(const ParsedArguments& parsed);

// --request-frames: the frames of each audio request, kDefaultRequestFrames
// unless given; and its line of help, "for --verify" or the like after
// "request" where `what` names it.
uint32_t RequestFrames(const ParsedArguments& parsed);
std::string RequestFramesHelp(const char* what = nullptr);

// The --output path, which the command requires; "-" is standard output.
std::filesystem::path OutputPath(const ParsedArguments& parsed);

// --force, and the files the output must not be.
OutputRules OutputRulesFor(const ParsedArguments& parsed,
                           std::vector<std::filesystem::path> inputs);

// Where a command reports what it did: standard error when its output goes
// to standard output.
std::ostream& ReportStream(const OutputFile& output);

// "hvxhost: warning: TEXT" on standard error.
void Warn(const std::string& text);

// `failure` with the file's plain reason added where the header tells one
// ("is a directory", "empty file", a truncation).
Failure Explained(const Failure& failure, const FileHeader& header);

// The frames the plug-in can deliver from the file: its frame count, or the
// frames present in a truncated file.
uint64_t AvailableFrames(const FileInfo& info, const FileHeader& header);

// A truncated file: a warning, or with `strict` a Failure.
void CheckTruncation(const std::filesystem::path& path, const FileHeader& header, bool strict);

}  // namespace hvxhost
