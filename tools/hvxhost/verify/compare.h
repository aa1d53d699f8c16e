// Every sample the plug-in delivers compared with libsndfile's reading, in
// builds that have libsndfile; used by verify and scan --verify.
#pragma once

#include "tools/hvxhost/host_view/plugin_session.h"

#include <cstdint>
#include <string>

namespace hvxhost {

bool VerifyAvailable();
inline constexpr const char* kVerifyUnavailable =
    "verify is not available: this build of hvxhost has no libsndfile to compare with";
// Whether libsndfile opens the file at `path`.
bool LibsndfileReads(const std::string& path);

// "identical, ..." or the first difference, with `same` telling which; a
// Failure when either side cannot read the file. libsndfile reads
// `referencePath` where one is given (a mended copy is compared with its
// source), else `path`. With `frames` given, the plug-in must read that many
// and libsndfile's reading is compared over them, however many more it reads.
std::string VerifyWithLibsndfile(const Plugin& plugin, const std::string& path,
                                 uint32_t requestFrames, bool& same,
                                 const std::string& referencePath = "", int64_t frames = -1);

}  // namespace hvxhost
