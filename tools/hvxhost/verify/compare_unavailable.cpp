// hvxhost verify in a build without libsndfile, the reference it compares with.
#include "tools/hvxhost/commands/command.h"
#include "tools/hvxhost/text/errors.h"
#include "tools/hvxhost/verify/compare.h"

namespace hvxhost {

namespace {

constexpr const char* kUnavailable =
    "verify is not available: this build of hvxhost has no libsndfile to compare with";

}  // namespace

bool VerifyAvailable() { return false; }

std::string VerifyWithLibsndfile(const Plugin&, const std::string&, uint32_t, bool&) {
  throw Failure(kUnavailable);
}

int RunVerify(Arguments args) {
  const auto parsed =
      ParseCommand(args, {{"request-frames", 0, true}},
                   "usage: hvxhost verify FILE...\n"
                   "Not available: this build of hvxhost has no libsndfile to compare with.\n",
                   0, SIZE_MAX);
  if (!parsed) return kSuccess;
  throw Failure(kUnavailable);
}

}  // namespace hvxhost
