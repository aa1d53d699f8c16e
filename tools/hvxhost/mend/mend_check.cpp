/*
 * Compares a mended copy with its source, first by bytes and then by samples. CompareChunks and
 * CopiedSoundBytes read both files through streams that are still open; CheckSound takes paths,
 * runs once the copy is closed, and takes the answer CopiedSoundBytes gave earlier. The plan says
 * which differences are intended, so anything else counts as a failure. CompareChunks returns its
 * finding as text, while CheckSound throws a Failure. The plan must be one that PlanMend did not
 * refuse, since the COMM and SSND indices are dereferenced unchecked.
 */
#include "tools/hvxhost/mend/mend_check.h"

#include "aiff/aiff_layout.h"
#include "tools/hvxhost/cli/errors.h"
#include "tools/hvxhost/file/markers.h"
#include "tools/hvxhost/host_view/audio_stream.h"
#include "tools/hvxhost/text/names.h"
#include "tools/hvxhost/text/path_text.h"
#include "tools/hvxhost/verify/compare.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace hvxhost {

namespace {

namespace fs = std::filesystem;

constexpr uint32_t kMark = aiff::FourCC("MARK");

// The copy imported through the plug-in, every frame of it.
std::string ImportCheck(const Plugin& plugin, const fs::path& copy, const MendPlan& plan,
                        uint32_t requestFrames) {
  ImportedFile file(plugin, copy);
  const FileInfo info = file.GetFileInfo();
  if (static_cast<uint64_t>(info.frames) != plan.frames) {
    throw Failure("the plug-in reads " + std::to_string(info.frames) + " frames of the copy, not " +
                  std::to_string(plan.frames));
  }
  ReadPlan read = WholeFile(info);
  read.requestFrames = requestFrames;
  // The samples are dropped: with nothing to compare them to, the check is that the whole copy can
  // be read.
  ReadAudio(file, read, [](const ChannelBuffers&, uint32_t) {});
  return "imported through the plug-in, " + std::to_string(plan.frames) +
         " frames (not compared with libsndfile: this build has none)";
}

// The copy imported through the plug-in against the source's import, bit
// for bit: a mend of a file the host imports changes none of its audio.
std::string SameImport(const Plugin& plugin, const fs::path& source, const fs::path& copy,
                       uint32_t requestFrames) {
  ImportedFile was(plugin, source);
  const FileInfo before = was.GetFileInfo();
  ImportedFile is(plugin, copy);
  const FileInfo after = is.GetFileInfo();
  if (after.frames != before.frames || after.channels != before.channels ||
      std::memcmp(&after.sampleRate, &before.sampleRate, sizeof after.sampleRate) != 0) {
    throw Failure("the plug-in reads " + std::to_string(after.frames) + " frames of " +
                  std::to_string(after.channels) + " channels of the copy, of the source " +
                  std::to_string(before.frames) + " of " + std::to_string(before.channels));
  }
  ReadPlan read = WholeFile(after);
  read.requestFrames = requestFrames;
  uint64_t done = 0;
  // The copy's blocks set the pace: for each one, the same range of the source is read inside the
  // callback. If the copy delivers 4096 frames twice, the second inner read starts at frame 4096
  // and asks for 4096 in one request.
  ReadAudio(is, read, [&](const ChannelBuffers& copied, uint32_t frames) {
    ReadPlan same;
    same.start = static_cast<int64_t>(done);
    same.frames = frames;
    same.requestFrames = frames;
    ReadAudio(was, same, [&](const ChannelBuffers& imported, uint32_t got) {
      for (uint32_t c = 0; c < copied.channels(); ++c) {
        // Comparing bits rather than values lets equal NaNs pass and tells 0.0 from -0.0. The
        // frame count is tested first, so a source block of another length is never compared.
        if (got != frames || std::memcmp(copied.pointers()[c], imported.pointers()[c],
                                         size_t{frames} * sizeof(float)) != 0) {
          throw Failure("the plug-in's import of the copy differs from the source's in frames " +
                        std::to_string(done) + " to " + std::to_string(done + frames));
        }
      }
    });
    done += frames;
  });
  return "imported through the plug-in bit for bit as the source, " + std::to_string(done) +
         " frames";
}

// The copy's sound data byte for byte the source's: a mend that moves the
// samples without changing them.
bool SameSoundBytes(std::istream& source, const MendPlan& plan, std::istream& copy,
                    const HeaderSurvey& made) {
  // Any other mend rewrites the stored samples, so equal bytes could not be expected of it.
  if (plan.sound.mend != SoundMend::None && plan.sound.mend != SoundMend::Relabel) return false;
  const uint64_t bytes = plan.frames * plan.sound.frameBytes;
  if (made.soundBytes != bytes) return false;
  // The two starts are taken separately, because a dropped SSND offset or an added pad byte shifts
  // the sound within the copy.
  return SameBytes(source, plan.survey.soundStart, copy, made.soundStart, bytes);
}

}  // namespace

// CompareChunks fails the copy on any text returned here, so a warning kind skipped below is one
// that a kept copy may still carry.
std::string WarningTexts(const HeaderSurvey& survey) {
  std::vector<std::string> texts;
  for (const HeaderWarning& warning : survey.warnings) {
    if (warning.kind != WarningKind::SsndOffset) texts.push_back(warning.text);
  }
  return Joined(texts);
}

bool CopiedSoundBytes(const fs::path& source, std::istream& in, const MendPlan& plan,
                      std::istream& copy, const HeaderSurvey& made) {
  // The byte comparison comes last, so it runs only where libsndfile is built in and cannot read
  // the source.
  return VerifyAvailable() && !LibsndfileReads(source.string()) &&
         SameSoundBytes(in, plan, copy, made);
}

std::string CheckSound(const Plugin& plugin, const fs::path& source, const fs::path& copyPath,
                       const MendPlan& plan, bool imported, bool copiedSoundBytes,
                       uint32_t requestFrames) {
  // An imported source is its own reference, so this case comes first and needs no libsndfile.
  if (imported) return SameImport(plugin, source, copyPath, requestFrames);
  if (!VerifyAvailable()) return ImportCheck(plugin, copyPath, plan, requestFrames);
  bool same = false;
  if (!copiedSoundBytes) {
    // Over the copy's frames: what libsndfile reads past them is filler or a
    // cut packet, which the copy leaves out.
    const std::string check = VerifyWithLibsndfile(plugin, copyPath.string(), requestFrames, same,
                                                   source.string(), plan.frames);
    if (!same) throw Failure("the copy differs from libsndfile's reading of the source: " + check);
    return "checked against libsndfile's reading of the source: " + check;
  }
  // libsndfile loses its way in the source's header (a missing pad byte), so
  // the copy is checked by its sound bytes, which are the source's.
  const std::string check = VerifyWithLibsndfile(plugin, copyPath.string(), requestFrames, same);
  if (!same) throw Failure("the plug-in and libsndfile read the copy differently: " + check);
  return "libsndfile cannot read the source; the copy's sound data is the source's byte for "
         "byte, and libsndfile's reading of the copy against the plug-in's: " +
         check;
}

std::string CompareChunks(std::istream& source, const MendPlan& plan, std::istream& copy,
                          const HeaderSurvey& made) {
  if (const std::string warnings = WarningTexts(made); !warnings.empty()) {
    return "the copy's header: " + warnings;
  }
  // Source indices of the chunks the copy should have, in order. With chunks 0 to 4 and chunk 3
  // skipped this is 0, 1, 2, 4, so the copy's chunk 3 is held against the source's chunk 4.
  std::vector<size_t> kept;
  for (size_t i = 0; i < plan.survey.chunks.size(); ++i) {
    if (!Skipped(plan, i)) kept.push_back(i);
  }
  // Equal counts also keep the index into the copy's chunks below in range.
  if (made.chunks.size() != kept.size()) {
    return "the copy has " + std::to_string(made.chunks.size()) + " chunks, not " +
           std::to_string(kept.size());
  }
  for (size_t k = 0; k < kept.size(); ++k) {
    const SurveyChunk& was = plan.survey.chunks[kept[k]];
    const SurveyChunk& is = made.chunks[k];
    if (was.id != is.id) {
      return "chunk " + std::to_string(k + 1) + " of the copy is " + QuotedCode(is.id) + ", not " +
             QuotedCode(was.id);
    }
    // COMM and SSND are what the mend rewrites; the import checks them.
    if (kept[k] == *plan.survey.comm || kept[k] == *plan.survey.ssnd) continue;
    // A MARK whose markers moved: those as the plan moves them, the rest as it is.
    bool same = is.ckSize == was.held;
    // How many leading bytes the marker comparison has already covered; it stays 0 for other
    // chunks, which are then compared whole.
    uint64_t head = 0;
    if (same && was.id == kMark && plan.clampMarkers) {
      head = std::min<uint64_t>(was.held, kMaxMarkBytes);
      Bytes expected = ReadBytes(source, was.dataStart(), head);
      // The planner's own function is applied to the source's bytes to get what the copy should
      // hold. With 1000 frames, a marker at 1200 is expected at 1000, and one at exactly 1000
      // stays.
      ClampMarkers(expected, plan.frames);
      same = expected == ReadBytes(copy, is.dataStart(), head);
    }
    if (!same ||
        !SameBytes(source, was.dataStart() + head, copy, is.dataStart() + head, was.held - head)) {
      return "chunk " + QuotedCode(was.id) + " at " + std::to_string(was.offset) +
             " is not the same in the copy";
    }
  }
  // Earlier reads may have left the stream at its end or failed, and a failed stream would not
  // seek.
  copy.clear();
  copy.seekg(0, std::ios::end);
  const auto copySize = static_cast<uint64_t>(copy.tellg());
  // The copy's survey stops where its FORM chunk should end, so the tail is added here: 5000
  // surveyed bytes and 12 after them must make a file of 5012. With no tail, this still rejects
  // stray bytes at the end.
  if (copySize != made.fileSize + plan.afterForm ||
      !SameBytes(source, plan.survey.fileSize - plan.afterForm, copy, made.fileSize,
                 plan.afterForm)) {
    return "the " + std::to_string(plan.afterForm) +
           " bytes after the FORM chunk are not the same in the copy";
  }
  return "";
}

}  // namespace hvxhost
