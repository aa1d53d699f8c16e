// Every sample the plug-in delivers compared with libsndfile's reading, in
// builds that have libsndfile; used by verify and scan --verify.
#pragma once

#include "tools/hvxhost/host_view/plugin_session.h"

#include <cstdint>
#include <optional>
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
// source), else `path`. With `present`, a truncated file's: only the frames
// its sound data holds are compared, as libsndfile reads no others.
std::string VerifyWithLibsndfile(const Plugin& plugin, const std::string& path,
                                 uint32_t requestFrames, bool& same,
                                 const std::string& referencePath = "",
                                 std::optional<uint64_t> present = std::nullopt);

}  // namespace hvxhost
