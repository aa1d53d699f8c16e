// hvxhost verify: every sample the plug-in delivers compared with libsndfile's
// normalised float reading of the same file.
#include "tools/hvxhost/commands/command.h"
#include "tools/hvxhost/file/file_header.h"
#include "tools/hvxhost/cli/errors.h"
#include "tools/hvxhost/text/path_text.h"
#include "tools/hvxhost/verify/compare.h"

#include <cstdint>
#include <iostream>
#include <string>

namespace hvxhost {

namespace {

// Joined at start-up because RequestFramesHelp() supplies part of the text, so this is a
// std::string and ParseCommand gets it through c_str().
const std::string kUsage =
    "usage: hvxhost verify FILE...\n"
    "Decodes each file through the plug-in and through libsndfile and reports\n"
    "\"identical\" or the first frame and channel that differ. Exits with 1 when\n"
    "any file differs or cannot be read.\n" +
    RequestFramesHelp() +
    "examples:\n"
    "  hvxhost verify take.aif\n"
    "  hvxhost verify --request-frames 1000 *.aif\n";

constexpr const char* kUnavailableUsage =
    "usage: hvxhost verify FILE...\n"
    "Not available: this build of hvxhost has no libsndfile to compare with.\n";

}  // namespace

int RunVerify(Arguments args) {
  if (!VerifyAvailable()) {
    // Zero files are accepted here, so that a bare "hvxhost verify" reaches the Failure below and
    // its reason instead of being turned away for its argument count.
    if (!ParseCommand(args, {{"request-frames", 0, true}}, kUnavailableUsage, 0, SIZE_MAX)) {
      return kSuccess;
    }
    throw Failure(kVerifyUnavailable);
  }
  const auto parsed =
      ParseCommand(args, {{"request-frames", 0, true}}, kUsage.c_str(), 1, SIZE_MAX);
  if (!parsed) return kSuccess;
  const uint32_t requestFrames = RequestFrames(*parsed);
  const Plugin plugin(PluginPath(*parsed));
  int status = kSuccess;
  for (const std::string& path : parsed->positional) {
    try {
      bool same = false;
      std::string verdict;
      // The inner try adds what the file's header tells to a Failure; the outer one prints the
      // outcome. Should reading the header throw as well, the outer handler prints that exception
      // instead.
      try {
        verdict = VerifyWithLibsndfile(plugin, path, requestFrames, same);
      } catch (const Failure& failure) {
        throw Explained(failure, ReadFileHeader(PathFromArgument(path)));
      }
      std::cout << ShowPathText(path) << ": " << Printable(verdict) << "\n";
      // Set to kFailure and not set back by a later match: of three files where only the second
      // differs, the command still ends with 1.
      if (!same) status = kFailure;
    } catch (const std::exception& failure) {
      // One file's failure does not end the batch.
      std::cerr << "hvxhost: " << Printable(failure.what()) << "\n";
      status = kFailure;
    }
  }
  return status;
}

}  // namespace hvxhost
