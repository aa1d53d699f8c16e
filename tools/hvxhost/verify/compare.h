// Every sample the plug-in delivers compared with libsndfile's reading, in
// builds that have libsndfile; used by verify and scan --verify.
#pragma once

#include "tools/hvxhost/reading/plugin_session.h"

#include <cstdint>
#include <string>

namespace hvxhost {

bool VerifyAvailable();
inline constexpr const char* kVerifyUnavailable =
    "verify is not available: this build of hvxhost has no libsndfile to compare with";

// "identical, ..." or the first difference, with `same` telling which; a
// Failure when either side cannot read the file.
std::string VerifyWithLibsndfile(const Plugin& plugin, const std::string& path,
                                 uint32_t requestFrames, bool& same);

}  // namespace hvxhost
