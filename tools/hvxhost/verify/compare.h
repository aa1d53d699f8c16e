// Every sample the plug-in delivers compared with libsndfile's reading, in
// builds that have libsndfile; used by verify and scan --verify.
#pragma once

#include "tools/hvxhost/reading/plugin_session.h"

#include <cstdint>
#include <string>

namespace hvxhost {

bool VerifyAvailable();

// "identical, ..." or the first difference, with `same` telling which; a
// Failure when either side cannot read the file.
std::string VerifyWithLibsndfile(const Plugin& plugin, const std::string& path,
                                 uint32_t requestFrames, bool& same);

}  // namespace hvxhost
