// hvxhost verify in a build without libsndfile, the reference it compares with.
#include "tools/hvxhost/commands/command.h"
#include "tools/hvxhost/errors.h"

namespace hvxhost {

int RunVerify(Arguments args) {
  const auto parsed =
      ParseCommand(args, {{"request-frames", 0, true}},
                   "usage: hvxhost verify FILE...\n"
                   "Not available: this build of hvxhost has no libsndfile to compare with.\n",
                   0, SIZE_MAX);
  if (!parsed) return kSuccess;
  throw Failure("verify is not available: this build of hvxhost has no libsndfile to compare with");
}

}  // namespace hvxhost
