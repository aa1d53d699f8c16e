#include "tools/hvxhost/mend/mend_plan.h"

#include "aiff/aiff_layout.h"
#include "aiff/big_endian.h"
#include "tools/hvxhost/file/file_header.h"
#include "tools/hvxhost/file/markers.h"
#include "tools/hvxhost/text/names.h"
#include "tools/hvxhost/text/path_text.h"

#include <algorithm>

namespace hvxhost {

// The byte helpers and names of the chunk layer.
using namespace aiff;

namespace {

constexpr uint32_t kMark = FourCC("MARK");

void Step(MendPlan& plan, std::string kind, std::string detail) {
  plan.steps.push_back({std::move(kind), std::move(detail)});
}

// The guards of what the header says of the file: false, with the reason,
// where it cannot be mended or holds no sound.
bool PlanGuards(MendPlan& plan) {
  const HeaderSurvey& survey = plan.survey;
  if (!survey.aiff) {
    plan.cannot = "not an AIFF file";
    return false;
  }
  if (survey.byteSwapped) {
    plan.cannot = std::string(kByteSwappedSizes) + ": a mend does not rewrite them";
    return false;
  }
  if (!survey.comm) {
    plan.cannot = "no COMM chunk: nothing says how the samples are stored";
    return false;
  }
  if (!survey.ssnd) {
    plan.cannot = "no sound data (no SSND chunk)";
    return false;
  }
  if (survey.commFault != aiff::CommFault::None) {
    plan.cannot = CommFaultText(survey.commFault, survey.common);
    return false;
  }
  // Bytes after the FORM chunk that hold the sound or its COMM are the
  // FORM's: its size is what is wrong.
  const uint64_t formEnd = survey.fileSize - survey.afterForm;
  if (survey.chunks[*survey.comm].offset < formEnd &&
      survey.chunks[*survey.ssnd].offset < formEnd) {
    plan.afterForm = survey.afterForm;
  }
  if (survey.trailingAt && *survey.trailingAt < survey.fileSize - plan.afterForm) {
    plan.cannot = std::to_string(survey.fileSize - *survey.trailingAt) + " bytes at " +
                  std::to_string(*survey.trailingAt) +
                  " are no chunk, and nothing here knows what they hold";
    return false;
  }
  return true;
}

// The copy's frames: the COMM's, lowered to the whole frames present, or the
// whole packets present; false where none or too many.
bool PlanFrames(MendPlan& plan) {
  const HeaderSurvey& survey = plan.survey;
  const aiff::CommChunk& comm = survey.common;
  const uint64_t packetBytes = plan.sound.source.packetBytes;
  const uint64_t heldPackets = survey.soundBytes / packetBytes;
  if (plan.sound.source.packetFrames > 1) {
    // Writers of packets disagree on what the frame count counts (frames,
    // packets, packets of every channel); libsndfile goes by the packets.
    // A cut last packet is left out: a whole one cannot be made of it.
    plan.packets = heldPackets;
    if (const uint64_t cut = survey.soundBytes % packetBytes; cut != 0) {
      Step(plan, "cut packet",
           "the last " + std::to_string(cut) + " bytes, a cut packet of " +
               std::to_string(packetBytes) + ", left out");
    }
  } else {
    // The COMM's frames are what the host imports: lowered to the whole
    // frames present, never raised; bytes after them are filler.
    plan.packets = std::min<uint64_t>(comm.numSampleFrames, heldPackets);
    if (plan.packets < comm.numSampleFrames) {
      if (plan.packets == 0) {
        plan.cannot = "the sound data holds no whole frame of the " +
                      std::to_string(comm.numSampleFrames) + " COMM names";
        return false;
      }
      Step(plan, "frame count",
           "frame count " + std::to_string(comm.numSampleFrames) + " to " +
               std::to_string(plan.packets) + ", the whole frames the sound data holds");
    }
  }
  plan.frames = plan.packets * plan.sound.source.packetFrames;
  const uint64_t soundBytes = plan.frames * plan.sound.frameBytes;
  if (survey.fileSize + soundBytes + 8 > 0xFFFFFFFFu) {
    plan.cannot = "the copy would not fit the 4 GiB of an AIFF file";
    return false;
  }
  return true;
}

// The guards of the sample format and its step, then the frames; false where
// the file cannot be mended or holds no sound.
bool PlanSamples(MendPlan& plan, const MendOptions& options) {
  if (!PlanGuards(plan)) return false;
  const HeaderSurvey& survey = plan.survey;
  const aiff::CommChunk& comm = survey.common;
  const auto sound = PlanSound(survey.formType, comm);
  if (!sound) {
    plan.cannot =
        "compression " + DescribeCompression(comm.compressionType) + ": nothing here decodes it";
    return false;
  }
  plan.sound = *sound;
  if (sound->lossy && !options.allowLossy) {
    plan.cannot = "compression " + DescribeCompression(comm.compressionType) +
                  ": the plug-in reads 32-bit float, and narrowing loses precision "
                  "(--lossy-fl64-to-fl32 narrows it)";
    return false;
  }
  const std::string type = QuotedCode(comm.compressionType);
  if (sound->mend != SoundMend::None) {
    Step(plan, type + " " + SoundMendName(sound->mend),
         type + " " + SoundMendName(sound->mend) +
             (sound->compressionType != comm.compressionType
                  ? ", stored as " + QuotedCode(sound->compressionType)
                  : std::string()));
  }
  return PlanFrames(plan);
}

// Second COMM and SSND chunks, pad bytes and sizes cut by the end of the
// file; false where the file cannot be mended.
bool PlanChunks(std::istream& source, MendPlan& plan) {
  const HeaderSurvey& survey = plan.survey;
  std::vector<std::string> pads;
  std::vector<std::string> cut;
  for (size_t i = 0; i < survey.chunks.size(); ++i) {
    const SurveyChunk& chunk = survey.chunks[i];
    if (Skipped(plan, i)) continue;
    const std::string where = QuotedCode(chunk.id) + " at " + std::to_string(chunk.offset);
    if ((chunk.id == aiff::kComm && i != *survey.comm) ||
        (chunk.id == aiff::kSsnd && i != *survey.ssnd)) {
      const SurveyChunk& first =
          survey.chunks[chunk.id == aiff::kComm ? *survey.comm : *survey.ssnd];
      if (chunk.held != first.held ||
          !SameBytes(source, chunk.dataStart(), source, first.dataStart(), chunk.held)) {
        plan.cannot = "two " + QuotedCode(chunk.id) + " chunks that disagree, at " +
                      std::to_string(first.offset) + " and " + std::to_string(chunk.offset) +
                      ": the host reads the first, libsndfile the last, and which is right "
                      "cannot be told";
        return false;
      }
      plan.leftOut.push_back(i);
      Step(plan, "second chunk left out",
           "a second " + where + ", the same as the first, left out");
      continue;
    }
    // The last chunk's missing pad byte costs no reader anything; the copy
    // gets it all the same.
    if (chunk.padMissing && i + 1 < survey.chunks.size() && !Skipped(plan, i + 1)) {
      pads.push_back(where);
    }
    if (chunk.held < chunk.ckSize && i != *survey.ssnd) {
      cut.push_back(where + " to the " + std::to_string(chunk.held) + " bytes the file holds");
    }
  }
  // The copy's SSND size is set whenever it is written; it is listed when the
  // source's was not that of its own sound data (a size past the end, a
  // part of a frame).
  const SurveyChunk& ssnd = survey.chunks[*survey.ssnd];
  const uint64_t soundBytes = plan.frames * plan.sound.frameBytes;
  const uint64_t ssndHeld =
      8 + uint64_t{survey.ssndOffset} + plan.packets * plan.sound.source.packetBytes;
  if (ssnd.ckSize != ssndHeld && (!plan.steps.empty() || !pads.empty() || !cut.empty())) {
    cut.push_back(QuotedCode(ssnd.id) + " at " + std::to_string(ssnd.offset) + " from " +
                  std::to_string(ssnd.ckSize) + " to " + std::to_string(soundBytes + 8));
  }
  if (!pads.empty()) Step(plan, "pad bytes", "pad byte added after " + Joined(pads));
  if (!cut.empty()) Step(plan, "chunk sizes", "size of " + Joined(cut));
  return true;
}

// The markers past the end, the FORM size and the SSND offset.
void PlanHeader(std::istream& source, MendPlan& plan) {
  const HeaderSurvey& survey = plan.survey;
  for (size_t i = 0; i < survey.chunks.size(); ++i) {
    const SurveyChunk& chunk = survey.chunks[i];
    if (chunk.id != kMark || Skipped(plan, i)) continue;
    Bytes data =
        ReadBytes(source, chunk.dataStart(), std::min<uint64_t>(chunk.held, kMaxMarkBytes));
    if (const int moved = ClampMarkers(data, plan.frames); moved > 0) {
      plan.clampMarkers = true;
      Step(plan, "markers",
           std::to_string(moved) + (moved == 1 ? " marker" : " markers") +
               " past the last frame moved to the end (frame " + std::to_string(plan.frames) + ")");
    }
    break;
  }
  if (uint64_t{survey.formSize} + 8 != survey.fileSize && plan.afterForm == 0) {
    Step(plan, "FORM size",
         "FORM size " + std::to_string(survey.formSize) + " set to the bytes that follow it");
  }
  if (!plan.steps.empty() && (survey.ssndOffset != 0 || survey.ssndBlockSize != 0)) {
    Step(plan, "SSND offset",
         "SSND offset " + std::to_string(survey.ssndOffset) + " and block size " +
             std::to_string(survey.ssndBlockSize) + " set to 0");
  }
}

}  // namespace

int ClampMarkers(Bytes& data, uint64_t frames) {
  int moved = 0;
  ForEachMarker(data.data(), data.size(), [&](const StoredMarker& marker) {
    if (marker.position > frames) {
      putBe32(&data[marker.at + mark::kPosition], static_cast<uint32_t>(frames));
      ++moved;
    }
  });
  return moved;
}

bool Skipped(const MendPlan& plan, size_t index) {
  if (plan.survey.chunks[index].offset >= plan.survey.fileSize - plan.afterForm) return true;
  return std::find(plan.leftOut.begin(), plan.leftOut.end(), index) != plan.leftOut.end();
}

MendPlan PlanMend(const HeaderSurvey& survey, std::istream& source, const MendOptions& options) {
  MendPlan plan;
  plan.survey = survey;
  if (PlanSamples(plan, options) && PlanChunks(source, plan)) PlanHeader(source, plan);
  if (!plan.cannot.empty()) {
    plan.steps.clear();
  } else if (!plan.steps.empty() && plan.afterForm != 0) {
    Step(plan, "bytes after the FORM",
         std::to_string(plan.afterForm) +
             " bytes after the FORM chunk kept after the copy's, byte for byte");
  }
  return plan;
}

}  // namespace hvxhost
