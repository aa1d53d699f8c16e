// The commands of hvxhost and what they share: option parsing with --help
// and --plugin, and the exit statuses of errors.h.
#pragma once

#include "tools/hvxhost/arguments.h"

#include <filesystem>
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

// Parses a command's arguments with its options and --plugin; checks the
// number of positional arguments. For --help prints `usage`, then the
// options every command has, and answers nothing.
std::optional<ParsedArguments> ParseCommand(Arguments args, std::vector<OptionDefinition> options,
                                            const char* usage, size_t minPositional,
                                            size_t maxPositional);

// --plugin, or DeduroziZodi.hvx beside hvxhost.
std::filesystem::path PluginPath(const ParsedArguments& parsed);

// The --output path, which the command requires.
std::filesystem::path OutputPath(const ParsedArguments& parsed);

}  // namespace hvxhost
