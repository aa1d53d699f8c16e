/*
 * Turns a header survey into AiffMetadata: the survey says where each chunk lies, and ByteSource
 * fetches the data of those with text, markers, comments or an instrument. The path overload opens
 * the file and hands a stream on, the stream overload surveys it, and the survey overload does the
 * reading, so all three end in the same loop. Chunk data that falls short adds a note and leaves
 * what was read before in place; only a file that cannot be opened throws.
 */
#include "tools/hvxhost/file/aiff_metadata.h"

#include "aiff/aiff_layout.h"
#include "aiff/big_endian.h"
#include "tools/hvxhost/platform/readable_file.h"
#include "tools/hvxhost/file/byte_source.h"
#include "tools/hvxhost/file/markers.h"
#include "tools/hvxhost/cli/errors.h"
#include "tools/hvxhost/text/names.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <system_error>

namespace hvxhost {

namespace {

using aiff::be16;
using aiff::be32;
using aiff::FourCC;
using Bytes = std::vector<uint8_t>;

// Layouts of the chunks read here, as offsets into the chunk's data.
namespace comt {
constexpr uint32_t kCount = 0;  // u16
constexpr uint32_t kFirst = 2;
// From here on the offsets count from the start of one comment, not of the chunk's data.
constexpr uint32_t kTimeStamp = 0;  // u32
constexpr uint32_t kMarker = 4;     // i16
constexpr uint32_t kLength = 6;     // u16
constexpr uint32_t kText = 8;       // padded to even length
}  // namespace comt

namespace inst {
constexpr uint32_t kSize = 20;
constexpr uint32_t kBaseNote = 0;
constexpr uint32_t kDetune = 1;
constexpr uint32_t kLowNote = 2;
constexpr uint32_t kHighNote = 3;
constexpr uint32_t kLowVelocity = 4;
constexpr uint32_t kHighVelocity = 5;
constexpr uint32_t kGain = 6;
constexpr uint32_t kSustainLoop = 8;
constexpr uint32_t kReleaseLoop = 14;
// These three count from the start of a loop, so the release loop's end marker is at 14 + 4 and
// its two bytes finish the 20.
constexpr uint32_t kPlayMode = 0;
constexpr uint32_t kBeginLoop = 2;
constexpr uint32_t kEndLoop = 4;
}  // namespace inst

// The cast keeps the stored sign: bytes FF FE give -2.
int16_t Signed16(const uint8_t* p) { return static_cast<int16_t>(be16(p)); }
int8_t Signed8(const uint8_t* p) { return static_cast<int8_t>(*p); }

bool IsTextChunk(uint32_t id) {
  return id == FourCC("NAME") || id == FourCC("AUTH") || id == FourCC("(c) ") ||
         id == FourCC("ANNO");
}

bool IsId3Chunk(uint32_t id) { return id == FourCC("ID3 ") || id == FourCC("id3 "); }

std::string Text(const uint8_t* p, size_t n) {
  std::string text(reinterpret_cast<const char*>(p), n);
  // Writers often end a text with NULs; they are not part of it.
  while (!text.empty() && text.back() == '\0') text.pop_back();
  return text;
}

void ReadMarkers(const Bytes& data, AiffMetadata& out) {
  const MarkerCount count =
      ForEachMarker(data.data(), data.size(), [&](const StoredMarker& marker) {
        out.markers.push_back(
            {marker.id, marker.position,
             Text(reinterpret_cast<const uint8_t*>(marker.name.data()), marker.name.size())});
      });
  // The markers already visited stay in the list; the note only tells how many are lacking.
  if (count.visited < count.announced) {
    out.notes.push_back("MARK holds " + std::to_string(count.visited) + " of the " +
                        std::to_string(count.announced) + " markers it announces");
  }
}

// Comments vary in length, so each one's place is known only from the length of the one before.
// Data too short for the count gives no comments and no note.
void ReadComments(const Bytes& data, AiffMetadata& out) {
  if (data.size() < comt::kFirst) return;
  const uint16_t count = be16(data.data() + comt::kCount);
  size_t at = comt::kFirst;
  for (uint16_t i = 0; i < count; ++i) {
    // The whole 8-byte head must be there before its fields are read. This also keeps the
    // subtraction for the text below from wrapping.
    if (at + comt::kText > data.size()) {
      out.notes.push_back("COMT holds " + std::to_string(i) + " of the " + std::to_string(count) +
                          " comments it announces");
      return;
    }
    const uint8_t* p = data.data() + at;
    const uint16_t length = be16(p + comt::kLength);
    // A text cut off by the end of the data is kept as far as it goes.
    const size_t present = std::min<size_t>(length, data.size() - at - comt::kText);
    out.comments.push_back(
        {be32(p + comt::kTimeStamp), Signed16(p + comt::kMarker), Text(p + comt::kText, present)});
    // Odd lengths round up to even: a text of 5 bytes moves on 8 + 6 = 14. The step uses the
    // stored length, not the bytes present, so after a cut text the next pass fails the check
    // above.
    at += comt::kText + ((size_t{length} + 1) & ~size_t{1});
  }
}

// Too short a chunk leaves the instrument unset rather than half filled; bytes past the first 20
// are ignored.
void ReadInstrument(const Bytes& data, AiffMetadata& out) {
  if (data.size() < inst::kSize) {
    out.notes.push_back("INST is " + std::to_string(data.size()) + " bytes, not " +
                        std::to_string(inst::kSize));
    return;
  }
  const uint8_t* p = data.data();
  const auto loop = [&](uint32_t at) {
    return Loop{Signed16(p + at + inst::kPlayMode), Signed16(p + at + inst::kBeginLoop),
                Signed16(p + at + inst::kEndLoop)};
  };
  // A later INST replaces an earlier one, unlike ID3, where the first is kept.
  out.instrument = Instrument{Signed8(p + inst::kBaseNote),    Signed8(p + inst::kDetune),
                              Signed8(p + inst::kLowNote),     Signed8(p + inst::kHighNote),
                              Signed8(p + inst::kLowVelocity), Signed8(p + inst::kHighVelocity),
                              Signed16(p + inst::kGain),       loop(inst::kSustainLoop),
                              loop(inst::kReleaseLoop)};
}

}  // namespace

AiffMetadata ReadAiffMetadata(ByteSource& source, const HeaderSurvey& survey) {
  AiffMetadata out;
  // Without a FORM header formType stays empty, which is how callers tell this case.
  if (survey.formType == 0) return out;
  out.formType = FourCharCode(survey.formType);
  constexpr uint64_t kOffsets = uint64_t{1} << 32;
  for (size_t i = 0; i < survey.chunks.size(); ++i) {
    const SurveyChunk& chunk = survey.chunks[i];
    const ChunkEntry entry{FourCharCode(chunk.id), chunk.offset, chunk.ckSize, chunk.held};
    // The placeholder "..." brings the list to one above the limit, so neither branch runs again
    // and the note appears once. Chunks beyond the limit still have their data read below.
    if (out.chunks.size() < kMaxListedChunks) {
      out.chunks.push_back(entry);
    } else if (out.chunks.size() == kMaxListedChunks) {
      out.notes.push_back("more than " + std::to_string(kMaxListedChunks) +
                          " chunks; the rest are not listed");
      out.chunks.push_back({"...", chunk.offset, 0, 0});
    }
    // Offsets of 32 bits end at 4 GiB, so this looks for the pair of neighbours on either side of
    // that line.
    if (chunk.offset < kOffsets && i + 1 < survey.chunks.size() &&
        survey.chunks[i + 1].offset >= kOffsets) {
      out.notes.push_back("the chunk after '" + entry.id + "' at " + std::to_string(chunk.offset) +
                          " lies past 4 GiB, where a reader's walk ends");
    }
    const uint32_t id = chunk.id;
    if (IsId3Chunk(id) && !out.id3) out.id3 = entry;
    const bool wanted =
        IsTextChunk(id) || id == FourCC("MARK") || id == FourCC("COMT") || id == FourCC("INST");
    // Sizes read the wrong way round lead nowhere: no chunk's data is taken.
    if (!wanted || survey.byteSwapped) continue;
    // Bounded twice: by what the file holds of the chunk and by kMaxTextBytes. A text of 70000
    // bytes is read to 65536 and noted. MARK and COMT cut here may also add their own note about
    // the count.
    const Bytes data = source.At(chunk.dataStart(), std::min<uint64_t>(chunk.held, kMaxTextBytes));
    if (data.size() < chunk.held) {
      out.notes.push_back("chunk '" + entry.id + "' at " + std::to_string(chunk.offset) +
                          " read only as far as its first " + std::to_string(kMaxTextBytes) +
                          " bytes");
    }
    if (IsTextChunk(id)) {
      out.texts.push_back({entry.id, Text(data.data(), data.size())});
    } else if (id == FourCC("MARK")) {
      ReadMarkers(data, out);
    } else if (id == FourCC("COMT")) {
      ReadComments(data, out);
    } else {
      // Only INST is left, since the test for wanted let no other kind through.
      ReadInstrument(data, out);
    }
  }
  return out;
}

AiffMetadata ReadAiffMetadata(std::istream& in, uint64_t fileSize) {
  ByteSource source(in, fileSize);
  // One source serves both the survey and the data reads, so both keep to the same file length.
  return ReadAiffMetadata(source, SurveyHeader(source));
}

AiffMetadata ReadAiffMetadata(const std::filesystem::path& path) {
  const ReadableFile file(path);
  if (!file.problem().empty()) throw Failure(path.string() + ": " + file.problem());
  std::ifstream in(file.reach(), std::ios::binary);
  if (!in) throw Failure(path.string() + ": cannot read its chunks");
  return ReadAiffMetadata(in, file.size());
}

// Worked for 0 seconds: days is -24107, then 695361 after the shift; era 4, dayOfEra 110973,
// yearOfEra 303, dayOfYear 306, mp 10, which gives day 1, month 1 and year 303 + 1600 + 1 = 1904.
std::string MacTimeStamp(uint32_t seconds) {
  // 1904-01-01 lies 2082844800 seconds before 1970-01-01; the days are counted
  // by hand so no time zone or 32-bit time_t has a say.
  int64_t days = static_cast<int64_t>(seconds) / 86400 - 24107;  // days from 1970-01-01
  const auto rest = static_cast<int>(seconds % 86400);
  // Civil date from a day number (Howard Hinnant's algorithm).
  days += 719468;
  const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const auto dayOfEra = static_cast<unsigned>(days - era * 146097);
  const unsigned yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const unsigned mp = (5 * dayOfYear + 2) / 153;
  const unsigned day = dayOfYear - (153 * mp + 2) / 5 + 1;
  const unsigned month = mp < 10 ? mp + 3 : mp - 9;
  // January and February close a year begun in March, so they belong to the next calendar year.
  const int64_t year = static_cast<int64_t>(yearOfEra) + era * 400 + (month <= 2 ? 1 : 0);
  char text[40];
  std::snprintf(text, sizeof text, "%04lld-%02u-%02u %02d:%02d:%02d", static_cast<long long>(year),
                month, day, rest / 3600, rest / 60 % 60, rest % 60);
  return text;
}

}  // namespace hvxhost
