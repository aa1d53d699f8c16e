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
// source), else `path`. With `frames`, only the first that many are
// compared, which the plug-in must report (a truncated file's frames present,
// a copy's frames) and libsndfile must read: what libsndfile reads beyond
// them (filler, a cut packet) is not the plug-in's to deliver. With
// `checked`, the file at `path` opened and checked already, the plug-in
// reads it through that open.
std::string VerifyWithLibsndfile(const Plugin& plugin, const std::string& path,
                                 uint32_t requestFrames, bool& same,
                                 const std::string& referencePath = "",
                                 std::optional<uint64_t> frames = std::nullopt,
                                 const ReadableFile* checked = nullptr);

}  // namespace hvxhost
