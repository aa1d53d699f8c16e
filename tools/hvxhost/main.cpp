// hvxhost: a command-line host for import plug-ins.
#include "tools/hvxhost/commands/command.h"
#include "tools/hvxhost/platform/console.h"
#include "tools/hvxhost/cli/errors.h"
#include "tools/hvxhost/text/path_text.h"

#include <cstring>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

namespace {

using namespace hvxhost;

// Both the usage text and the dispatch in Run go through this table, so a new command needs only a
// line here and its function.
constexpr Command kCommands[] = {
    {"info", "format description, file properties and levels", RunInfo},
    {"decode", "frames through the plug-in into a 32-bit float WAV file", RunDecode},
    {"trim", "a new AIFF file with a range of frames, written by the plug-in", RunTrim},
    {"waveform", "an SVG or PNG picture of the decoded audio", RunWaveform},
    {"verify", "the plug-in's samples compared with libsndfile's", RunVerify},
    {"scan", "which files under folders the plug-in imports, and why not the others", RunScan},
    {"mend", "copies the plug-in imports of refused files, every other chunk kept", RunMend},
};

// The stream is chosen by the caller: standard output when help was asked for, standard error
// after a mistake.
void PrintUsage(std::ostream& out) {
  out << "usage: hvxhost COMMAND [OPTIONS] ...\n"
         "Loads an import plug-in and drives it through xImportEntry as a host does.\n\n";
  for (const Command& command : kCommands) {
    // Pads the names to a column of 10. A longer name would make the unsigned difference wrap to a
    // huge count, so names must stay within 10 characters.
    out << "  " << command.name << std::string(10 - std::strlen(command.name), ' ')
        << command.summary << "\n";
  }
  out << "\n'hvxhost COMMAND --help' describes a command, with examples; every command\n"
         "takes --plugin PATH, -q (quiet) and -v (verbose). 'hvxhost --version' names the\n"
         "version, the plug-in and its format. Exit status: 0 success, 1 failure,\n"
         "2 bad usage.\n";
}

// hvxhost's version, then the plug-in it loads (--plugin PATH, or the one
// beside it) and the format that plug-in describes.
int PrintVersion(const std::vector<std::string>& args) {
  // Skips the word --version itself and allows nothing positional after it.
  const auto parsed =
      ParseCommand(Arguments(args).subspan(1), {}, "usage: hvxhost --version\n", 0, 0);
  if (!parsed) return kSuccess;
  std::cout << "hvxhost " << HVXHOST_VERSION << "\n";
  // The version is known whatever becomes of the plug-in; one that cannot
  // be loaded is named with the reason.
  const std::filesystem::path pluginPath = PluginPath(*parsed);
  try {
    const Plugin plugin(pluginPath);
    PrintPlugin(std::cout, plugin);
  } catch (const Failure& failure) {
    std::string reason = failure.what();
    const std::string subject = pluginPath.string() + ": ";
    // The line printed below begins with the path already, so a reason that starts with it is
    // shortened. rfind with position 0 matches at the very start only.
    if (reason.rfind(subject, 0) == 0) reason.erase(0, subject.size());
    std::cout << "plug-in      " << ShowPath(pluginPath)
              << " (cannot be loaded: " << Printable(reason) << ")\n";
  }
  // A plug-in that cannot be loaded does not change the exit status, since the version was
  // printed.
  return kSuccess;
}

// Turns a UsageError into exit status 2 here, where the command's name is known for the message. A
// Failure passes through to main, which gives 1.
int Run(const std::vector<std::string>& args) {
  if (args.empty()) {
    PrintUsage(std::cerr);
    return kBadUsage;
  }
  if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
    PrintUsage(std::cout);
    return kSuccess;
  }
  if (args[0] == "--version" || args[0] == "version") {
    // This option is not in the table, so it needs its own handler for bad usage.
    try {
      return PrintVersion(args);
    } catch (const UsageError& error) {
      std::cerr << "hvxhost --version: " << Printable(error.what()) << "\n";
      return kBadUsage;
    }
  }
  for (const Command& command : kCommands) {
    if (args[0] != command.name) continue;
    try {
      // The command receives the arguments after its own name.
      return command.run(Arguments(args).subspan(1));
    } catch (const UsageError& error) {
      std::cerr << "hvxhost " << command.name << ": " << Printable(error.what()) << "\n"
                << "see 'hvxhost " << command.name << " --help'\n";
      return kBadUsage;
    }
  }
  std::cerr << "hvxhost: unknown command '" << Printable(args[0]) << "'\n";
  PrintUsage(std::cerr);
  return kBadUsage;
}

}  // namespace

int main(int argc, char** argv) {
  // What every command writes is the same bytes on every system: a CSV
  // line ends in the CR LF it writes, a line of text in LF.
  UseBinaryStandardStreams();
  BufferStandardOutput();
  try {
    return Run(CommandLineArguments(argc, argv));
  } catch (const Failure& failure) {
    std::cerr << "hvxhost: " << Printable(failure.what()) << "\n";
    return kFailure;
  } catch (const std::exception& error) {
    std::cerr << "hvxhost: " << Printable(error.what()) << "\n";
    return kFailure;
  }
}
