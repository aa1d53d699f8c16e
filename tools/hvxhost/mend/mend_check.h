// A copy checked before it is kept: surveyed once, its chunks read back
// against the source's, and its samples against the source's (bit for bit
// against libsndfile's reading of the source where the build has
// libsndfile, else imported through the plug-in).
#pragma once

#include "tools/hvxhost/file/header_survey.h"
#include "tools/hvxhost/host_view/plugin_session.h"
#include "tools/hvxhost/mend/mend_plan.h"

#include <cstdint>
#include <filesystem>
#include <istream>
#include <string>

namespace hvxhost {

// The header warnings but the SSND offset's, which a mend leaves alone
// where nothing else needs mending, joined.
std::string WarningTexts(const HeaderSurvey& survey);

// Every chunk of the copy surveyed as `made` (its FORM chunk) against the
// source's: the same ids in the same order, the same bytes but where the plan
// changes them, and the bytes after the FORM the same.
// Empty when they agree, else the first difference.
std::string CompareChunks(std::istream& source, const MendPlan& plan, std::istream& copy,
                          const HeaderSurvey& made);

// Whether libsndfile loses its way in the source's header while the copy's
// sound data is the source's byte for byte: then libsndfile's reading of the
// copy is compared with the plug-in's. Read while the copy is open.
bool CopiedSoundBytes(const std::filesystem::path& source, std::istream& in, const MendPlan& plan,
                      std::istream& copy, const HeaderSurvey& made);

// How the copy's samples were checked, with the copy closed, since the
// plug-in opens it; a Failure where they differ. A copy of a file the
// plug-in `imported` is checked against that import, bit for bit.
std::string CheckSound(const Plugin& plugin, const std::filesystem::path& source,
                       const std::filesystem::path& copyPath, const MendPlan& plan, bool imported,
                       bool copiedSoundBytes, uint32_t requestFrames);

}  // namespace hvxhost
