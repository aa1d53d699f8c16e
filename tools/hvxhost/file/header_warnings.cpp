/*
 * Compares the figures of a survey with each other and puts each mismatch into words, appended to
 * survey.warnings. FormWarnings has to run first: it sets byteSwapped, afterForm and cutShort, and
 * the later checks read these to keep quiet about what has been told already. Only the marker
 * check reads the file again; the others work on the survey alone.
 */
#include "tools/hvxhost/file/header_warnings.h"

#include "aiff/aiff_layout.h"
#include "aiff/chunk_extent.h"
#include "tools/hvxhost/file/markers.h"
#include "tools/hvxhost/text/names.h"
#include "tools/hvxhost/text/path_text.h"

#include <algorithm>
#include <set>

namespace hvxhost {

namespace {

using aiff::FourCC;

// Indexed by the value of WarningKind, so the names must stand in the order of the enum. A kind
// added without a name here would leave a null pointer at the end of the array.
constexpr const char* kKindNames[kWarningKinds] = {
    "frames", "form-size", "cut-short", "after-form",  "byte-swapped", "pad-byte", "past-end",
    "wraps",  "zero-run",  "gap",       "ssnd-offset", "duplicate",    "markers",  "trailing"};

std::string Figure(uint64_t value) { return std::to_string(value); }

// Reverses the four bytes: 0x00001234 becomes 0x34120000.
uint32_t Swapped(uint32_t value) {
  return (value >> 24) | ((value >> 8) & 0xFF00u) | ((value << 8) & 0xFF0000u) | (value << 24);
}

// Decides whether a frame warning also says what the host's import does; for other compressions it
// gives the figures alone.
bool PluginReads(const aiff::CommChunk& comm) {
  return comm.compression == aiff::Compression::None ||
         comm.compression == aiff::Compression::Float32;
}

void Warn(HeaderSurvey& survey, WarningKind kind, std::string text) {
  survey.warnings.push_back({kind, std::move(text)});
}

// The writer's chunks that the host's walk never reads.
std::vector<uint32_t> MissedByHost(const HeaderSurvey& survey, uint64_t after) {
  // Compared by offset, since identifiers can repeat. Only chunks past `after` count, as those
  // before it were not lost through it.
  std::set<uint64_t> reached;
  for (const SurveyChunk& chunk : survey.hostChunks) reached.insert(chunk.offset);
  std::vector<uint32_t> missed;
  for (const SurveyChunk& chunk : survey.chunks) {
    if (chunk.offset > after && reached.count(chunk.offset) == 0) missed.push_back(chunk.id);
  }
  return missed;
}

void FormWarnings(HeaderSurvey& survey) {
  const uint64_t size = survey.fileSize;
  // The FORM size leaves out its own 8-byte header. The sum is 64-bit so that a size near the
  // 32-bit limit does not wrap.
  const uint64_t formEnd = uint64_t{survey.formSize} + 8;
  if (formEnd == size) return;
  // The swapped size must match the file exactly. A file of 1008 bytes should say 1000,
  // 0x000003E8; stored little-endian that reads as 0xE8030000, and swapping it gives 1000 again.
  if (Swapped(survey.formSize) + uint64_t{8} == size) {
    survey.byteSwapped = true;
    Warn(survey, WarningKind::ByteSwapped,
         "the sizes are stored little-endian (FORM size " + Figure(survey.formSize) + " is " +
             Figure(size - 8) + " read so); the host reads them big-endian, and its walk " +
             "finds no chunk where they point");
    return;
  }
  // A FORM size short of the file is believed only if it ends where a chunk does, or where the
  // first would begin. Data of 5 bytes starting at 100 ends at 106 with its pad byte, or also at
  // 105 when that byte is known to be missing. Any other size is told as wrong at the end of this
  // function.
  const bool chunkEndsThere =
      formEnd == aiff::chunk::kFirst ||
      std::any_of(survey.chunks.begin(), survey.chunks.end(), [&](const SurveyChunk& c) {
        return c.dataStart() + c.ckSize + (c.ckSize & 1u) == formEnd ||
               (c.padMissing && c.dataStart() + c.ckSize == formEnd);
      });
  if (formEnd < size && chunkEndsThere) {
    survey.afterForm = size - formEnd;
    Warn(survey, WarningKind::AfterForm,
         Figure(survey.afterForm) + " bytes after the FORM chunk, which ends at " +
             Figure(formEnd) + "; the host's walk reads on into them");
    return;
  }
  // Cut short: the last chunk and the FORM size both reach past the end,
  // to the same byte; one fact, told once.
  if (!survey.chunks.empty()) {
    const SurveyChunk& last = survey.chunks.back();
    const uint64_t claimedEnd = last.dataStart() + last.ckSize;
    // The FORM may count the last chunk's pad byte or not, so both ends are accepted. In a file of
    // 1000 bytes, a last chunk with data from 500 and a ckSize of 700 claims to end at 1200; a
    // FORM size of 1192 ends there too, and the file is 200 bytes short.
    if (formEnd > size && last.held < last.ckSize && !last.wrapsTo &&
        (formEnd == claimedEnd || formEnd == claimedEnd + (last.ckSize & 1u))) {
      // Keeps ChunkWarnings from telling the same chunk again as PastEnd.
      survey.cutShort = true;
      Warn(survey, WarningKind::CutShort,
           "the file ends " + Figure(formEnd - size) +
               " bytes before its FORM chunk does, inside chunk " + QuotedCode(last.id) + " at " +
               Figure(last.offset) + ", which holds " + Figure(last.held) + " of its " +
               Figure(last.ckSize) + " bytes");
      return;
    }
  }
  // Cannot wrap in size - 8: the survey is judged only after a whole FORM header was read.
  Warn(survey, WarningKind::FormSize,
       "FORM size " + Figure(survey.formSize) + ", should be " + Figure(size - 8) + " (a file of " +
           Figure(size) +
           " bytes); the host ignores it and walks the chunks to the end of the file");
}

void ChunkWarnings(HeaderSurvey& survey) {
  bool missedTold = false;
  for (const SurveyChunk& chunk : survey.chunks) {
    const std::string where = "chunk " + QuotedCode(chunk.id) + " at " + Figure(chunk.offset);
    if (chunk.padMissing) {
      std::string text = where + " holds " + Figure(chunk.ckSize) +
                         " bytes, an odd count, and no pad byte follows";
      const std::vector<uint32_t> missed = MissedByHost(survey, chunk.offset);
      // Compares addresses, so the loop must go over the chunks by reference.
      if (&chunk == &survey.chunks.back()) {
        text += "; it is the last chunk, so the host loses nothing";
      } else if (!missed.empty() && !missedTold) {
        // The chunks it misses are named once, at the first step too far.
        missedTold = true;
        // After 5 data bytes from 100 the next header stands at 105, but the host looks for it at
        // 106.
        text += "; the host's walk steps one byte too far there and misses";
        for (uint32_t id : missed) text += " " + QuotedCode(id);
      }
      Warn(survey, WarningKind::PadByte, text);
    }
    // Asked before the check against the file's end, so a chunk whose size wraps gets this one
    // warning and not PastEnd as well.
    if (chunk.wrapsTo) {
      Warn(survey, WarningKind::Wraps,
           where + " claims " + Figure(chunk.ckSize) +
               " bytes, which wrap the host's 32-bit offsets: its walk goes on at " +
               Figure(*chunk.wrapsTo));
    } else if (chunk.held < chunk.ckSize && !(survey.cutShort && &chunk == &survey.chunks.back())) {
      Warn(survey, WarningKind::PastEnd,
           where + " claims " + Figure(chunk.ckSize) + " bytes, the file ends " +
               Figure(chunk.held) + " bytes after its header");
    }
  }
  // Bytes after a FORM chunk whose size is right are told as such, once.
  const uint64_t formEnd = uint64_t{survey.formSize} + 8;
  const auto afterForm = [&](uint64_t offset) {
    // When afterForm is 0 the FORM size may be wrong, and formEnd is then no boundary to judge by:
    // a size of 0 would silence every run and gap.
    return survey.afterForm != 0 && offset >= formEnd;
  };
  for (const ByteRun& run : survey.zeroRuns) {
    if (afterForm(run.offset)) continue;
    Warn(survey, WarningKind::ZeroRun,
         Figure(run.bytes) + " bytes of zeros at " + Figure(run.offset) +
             " where a chunk header should be; the host's walk steps over them");
  }
  for (const ByteRun& gap : survey.gaps) {
    if (afterForm(gap.offset)) continue;
    Warn(survey, WarningKind::Gap,
         Figure(gap.bytes) + " bytes at " + Figure(gap.offset) +
             " are no chunk; the host's walk goes on at " + Figure(gap.offset + gap.bytes));
  }
  for (const uint32_t id : {aiff::kComm, aiff::kSsnd}) {
    std::string offsets;
    int count = 0;
    // Goes over the writer's chunks, so a second COMM or SSND is told even where the host's walk
    // never meets it.
    for (const SurveyChunk& chunk : survey.chunks) {
      if (chunk.id != id) continue;
      offsets += (count++ == 0 ? "" : ", ") + Figure(chunk.offset);
    }
    if (count > 1) {
      Warn(survey, WarningKind::Duplicate,
           std::to_string(count) + " " + QuotedCode(id) + " chunks, at " + offsets +
               "; the host reads the first");
    }
  }
}

void SoundWarnings(HeaderSurvey& survey) {
  // Needs no COMM, so it stands before the return below and is told for files whose COMM is
  // missing or has a fault.
  if (survey.ssnd && (survey.ssndOffset != 0 || survey.ssndBlockSize != 0)) {
    Warn(survey, WarningKind::SsndOffset,
         "SSND offset " + Figure(survey.ssndOffset) + ", block size " +
             Figure(survey.ssndBlockSize) + " (most files have 0 and 0); the host " +
             "starts the sound data " + Figure(survey.ssndOffset) + " bytes in");
  }
  // framesHeld says something only when both chunks were found, COMM was decoded and its packets
  // are known; otherwise its 0 would be told as missing sound.
  if (!survey.comm || !survey.ssnd || !survey.packets ||
      survey.commFault != aiff::CommFault::None) {
    return;
  }
  // A packed format's COMM counts packets (stored_formats.h).
  const CommCount count = CountOf(survey.common, survey.soundBytes);
  // Both sides are in frames, also for packed formats: 10 packets of 64 frames are 640, and data
  // holding 9 of them has 576, which is told as too few. Equal figures give no warning.
  const uint64_t frames = count.frames();
  const uint64_t held = survey.framesHeld;
  const std::string figures =
      "COMM says " +
      (count.perCount == 1 ? Figure(frames) + " frames"
                           : Figure(count.stored) + " packets of " + Figure(count.perCount) +
                                 " frames (" + Figure(frames) + ")") +
      ", the sound data holds " + Figure(held) +
      // libsndfile and a mend count a packed format's frames in its data.
      (count.perCount == 1 ? "" : "; libsndfile reads " + Figure(held) + " and a mend copies them");
  const bool reads = PluginReads(survey.common);
  if (held < frames) {
    Warn(survey, WarningKind::Frames,
         figures + (reads ? "; the host is told " + Figure(frames) +
                                " and its import fails after frame " + Figure(held)
                          : std::string()));
  } else if (held > frames) {
    Warn(survey, WarningKind::Frames,
         figures +
             (reads ? "; the host imports " + Figure(frames) + ", libsndfile reads " + Figure(held)
                    : std::string()));
  }
}

void MarkerWarnings(ByteSource& source, HeaderSurvey& survey) {
  const auto mark = std::find_if(survey.chunks.begin(), survey.chunks.end(),
                                 [](const SurveyChunk& c) { return c.id == FourCC("MARK"); });
  if (mark == survey.chunks.end() || !survey.comm) return;
  // The read is bounded by kMaxMarkBytes and by what the file holds, so markers beyond either
  // limit are not looked at.
  const std::vector<uint8_t> data =
      source.At(mark->dataStart(), std::min<uint64_t>(mark->held, kMaxMarkBytes));
  // A MARK chunk begins with a 16-bit count of its markers; with less there is nothing to go
  // through.
  if (data.size() < 2) return;
  const CommCount count = CountOf(survey.common, survey.soundBytes);
  // Without a known count there is no last frame to compare with.
  if (!count.known()) return;
  const uint64_t frames = count.frames();
  ForEachMarker(data.data(), data.size(), [&](const StoredMarker& marker) {
    // AIFF markers lie between frames, so in a file of 100 frames position 100 is the very end and
    // is allowed, and 101 is the first to be told.
    if (marker.position > frames) {
      Warn(survey, WarningKind::Markers,
           "marker " + std::to_string(marker.id) + " \"" + Printable(std::string(marker.name)) +
               "\" at frame " + Figure(marker.position) + ", past the last frame (" +
               Figure(frames) +
               "); the host imports no markers, samplers that read them may loop past the end");
    }
  });
}

}  // namespace

const char* WarningKindName(WarningKind kind) { return kKindNames[static_cast<int>(kind)]; }

std::optional<WarningKind> WarningKindNamed(std::string_view name) {
  for (int k = 0; k < kWarningKinds; ++k) {
    if (name == kKindNames[k]) return static_cast<WarningKind>(k);
  }
  // HeaderWarningsFromJson relies on this to pass over names it does not know.
  return std::nullopt;
}

void AddWarnings(ByteSource& source, HeaderSurvey& survey) {
  FormWarnings(survey);
  // What the chunks' sizes lead to, read the wrong way round, is no news.
  if (survey.byteSwapped) return;
  ChunkWarnings(survey);
  SoundWarnings(survey);
  MarkerWarnings(source, survey);
  const uint64_t formEnd = uint64_t{survey.formSize} + 8;
  // Trailing bytes past a FORM whose size is right are already in the AfterForm warning. With a
  // FORM ending at 1008 in a file of 1020, a walk that stops at 1008 adds nothing to the 12 bytes
  // told there.
  if (survey.trailingAt && !(survey.afterForm != 0 && *survey.trailingAt >= formEnd)) {
    Warn(survey, WarningKind::Trailing,
         Figure(survey.fileSize - *survey.trailingAt) + " bytes at " + Figure(*survey.trailingAt) +
             " are no chunk; the host's walk stops there");
  }
}

}  // namespace hvxhost
