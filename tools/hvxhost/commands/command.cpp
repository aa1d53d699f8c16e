#include "tools/hvxhost/commands/command.h"

#include "tools/hvxhost/errors.h"
#include "tools/hvxhost/executable_path.h"

#include <iostream>

namespace hvxhost {

std::optional<ParsedArguments> ParseCommand(Arguments args, std::vector<OptionDefinition> options,
                                            const char* usage, size_t minPositional,
                                            size_t maxPositional) {
  options.push_back({"plugin", 0, true});
  ParsedArguments parsed = ParseArguments(args, options);
  if (parsed.Has("help")) {
    std::cout
        << usage
        << "  --plugin PATH       the plug-in to load (default: DeduroziZodi.hvx beside hvxhost)\n"
           "  -h, --help          this text\n";
    return std::nullopt;
  }
  if (parsed.positional.size() < minPositional) throw UsageError("too few arguments");
  if (parsed.positional.size() > maxPositional) {
    throw UsageError("unexpected argument '" + parsed.positional[maxPositional] + "'");
  }
  return parsed;
}

std::filesystem::path PluginPath(const ParsedArguments& parsed) {
  if (auto path = parsed.Value("plugin")) return std::filesystem::path(*path);
  const std::filesystem::path executable = ExecutablePath();
  if (executable.empty()) {
    throw Failure("cannot tell where hvxhost is; name the plug-in with --plugin");
  }
  return executable.parent_path() / "DeduroziZodi.hvx";
}

std::filesystem::path OutputPath(const ParsedArguments& parsed) {
  const auto output = parsed.Value("output");
  if (!output || output->empty()) throw UsageError("-o OUTPUT is required");
  return std::filesystem::path(*output);
}

}  // namespace hvxhost
