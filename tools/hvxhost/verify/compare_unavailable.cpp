// Where hvxhost is built without libsndfile, the reference it compares with.
#include "tools/hvxhost/cli/errors.h"
#include "tools/hvxhost/verify/compare.h"

namespace hvxhost {

bool VerifyAvailable() { return false; }

bool LibsndfileReads(const std::string&) { return false; }

std::string VerifyWithLibsndfile(const Plugin&, const std::string&, uint32_t, bool&,
                                 const std::string&, std::optional<uint64_t>, const ReadableFile*) {
  throw Failure(kVerifyUnavailable);
}

}  // namespace hvxhost
