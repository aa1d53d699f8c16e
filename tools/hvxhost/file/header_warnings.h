// The warnings of a survey, each inconsistency found once and worded once.
#pragma once

#include "tools/hvxhost/file/byte_source.h"
#include "tools/hvxhost/file/header_survey.h"

namespace hvxhost {

// Adds to `survey.warnings` what its walks and decoded chunks show; reads
// only a MARK chunk's first bytes from `source`.
void AddWarnings(ByteSource& source, HeaderSurvey& survey);

}  // namespace hvxhost
