// What a copy that the host imports needs: why a file cannot be mended (the
// guards), or the steps that mend it, each planned from the survey alone
// but for the chunks a step must look into (MARK).
#pragma once

#include "tools/hvxhost/file/header_survey.h"
#include "tools/hvxhost/file/stored_formats.h"
#include "tools/hvxhost/host_view/audio_stream.h"
#include "tools/hvxhost/mend/destination.h"
#include "tools/hvxhost/mend/source_bytes.h"

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

namespace hvxhost {

struct MendOptions {
  bool allowLossy = false;  // fl64 to fl32
  bool dryRun = false;
  bool force = false;  // replace read-only destinations; see also destination.force
  DestinationRules destination;
  uint32_t requestFrames = kDefaultRequestFrames;
};

struct MendStep {
  std::string kind;    // for the summary: "sowt to big-endian", "frame count", "pad bytes"
  std::string detail;  // with the figures: "frame count 1103 to 1104"
};

struct MendPlan {
  std::string cannot;  // why the file cannot be mended; empty when it can
  HeaderSurvey survey;
  SoundPlan sound;
  uint64_t frames = 0;   // of the copy
  uint64_t packets = 0;  // of the source's sound data that are copied
  std::vector<MendStep> steps;
  std::vector<size_t> leftOut;  // indices of survey chunks not copied
  bool clampMarkers = false;
  uint64_t afterForm = 0;  // bytes after a right FORM chunk, kept as they are after the copy's
};

// `source` is the file surveyed, for the chunks a plan must look into (MARK).
MendPlan PlanMend(const HeaderSurvey& survey, std::istream& source, const MendOptions& options);

// Whether the survey's chunk `index` is left out of the copy's chunks: a
// second chunk, or one in the bytes after the FORM.
bool Skipped(const MendPlan& plan, size_t index);
// Marker positions past `frames` moved to it, the end of the sound; the
// count of markers moved.
int ClampMarkers(Bytes& data, uint64_t frames);

}  // namespace hvxhost
