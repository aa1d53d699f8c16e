/*
 * Collects the descriptive chunks of an AIFF file: texts, markers, comments, instrument settings
 * and the place of an ID3 tag. The path overload checks and opens the file, then hands a stream to
 * the other, which walks the chunks, lists them and passes the data of the wanted ones to a reader
 * per kind. All of these add to one AiffMetadata, where damage such as missing entries or cut
 * chunks becomes a note instead of a failure. MacTimeStamp stands apart and turns a count of
 * seconds since 1904 into text.
 */
#include "tools/hvxhost/reading/aiff_metadata.h"

#include "aiff/aiff_layout.h"
#include "aiff/big_endian.h"
#include "aiff/chunk_extent.h"
#include "aiff/chunk_walk.h"
#include "tools/hvxhost/platform/readable_file.h"
#include "tools/hvxhost/reading/byte_source.h"
#include "tools/hvxhost/reading/markers.h"
#include "tools/hvxhost/text/errors.h"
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
// The count and the first comment are placed from the start of the chunk, the four offsets after
// them from the start of each comment.
constexpr uint32_t kCount = 0;  // u16
constexpr uint32_t kFirst = 2;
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
// These three count from the start of a loop, not of the chunk: the release loop's end point lies
// at 14 + 4 = 18, the last two of the 20 bytes.
constexpr uint32_t kPlayMode = 0;
constexpr uint32_t kBeginLoop = 2;
constexpr uint32_t kEndLoop = 4;
}  // namespace inst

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
  // Markers that could be read are kept; the shortfall is only noted.
  if (count.visited < count.announced) {
    out.notes.push_back("MARK holds " + std::to_string(count.visited) + " of the " +
                        std::to_string(count.announced) + " markers it announces");
  }
}

void ReadComments(const Bytes& data, AiffMetadata& out) {
  if (data.size() < comt::kFirst) return;
  const uint16_t count = be16(data.data() + comt::kCount);
  size_t at = comt::kFirst;
  for (uint16_t i = 0; i < count; ++i) {
    // The fixed part of a comment must fit whole before its length is read. This also keeps the
    // subtraction for the text below from wrapping.
    if (at + comt::kText > data.size()) {
      out.notes.push_back("COMT holds " + std::to_string(i) + " of the " + std::to_string(count) +
                          " comments it announces");
      return;
    }
    const uint8_t* p = data.data() + at;
    const uint16_t length = be16(p + comt::kLength);
    // A text that claims more than the chunk holds is cut to what is there.
    const size_t present = std::min<size_t>(length, data.size() - at - comt::kText);
    out.comments.push_back(
        {be32(p + comt::kTimeStamp), Signed16(p + comt::kMarker), Text(p + comt::kText, present)});
    // Steps by the claimed length, rounded up to even: a text of 5 bytes takes 6, so the next
    // comment starts 14 bytes on. After a cut text this lands at or past the end, and a further
    // announced comment ends in the note above.
    at += comt::kText + ((size_t{length} + 1) & ~size_t{1});
  }
}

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
  out.instrument = Instrument{Signed8(p + inst::kBaseNote),    Signed8(p + inst::kDetune),
                              Signed8(p + inst::kLowNote),     Signed8(p + inst::kHighNote),
                              Signed8(p + inst::kLowVelocity), Signed8(p + inst::kHighVelocity),
                              Signed16(p + inst::kGain),       loop(inst::kSustainLoop),
                              loop(inst::kReleaseLoop)};
}

}  // namespace

AiffMetadata ReadAiffMetadata(std::istream& in, uint64_t fileSize) {
  AiffMetadata out;
  ByteSource source(in, fileSize);
  uint8_t header[aiff::form::kSize];
  // A stream too short for the header, or not starting with FORM, gives an empty result, not an
  // error.
  if (source.Read(0, header, sizeof header) != sizeof header || be32(header) != aiff::kForm) {
    return out;
  }
  out.formType = FourCharCode(be32(header + aiff::form::kFormType));

  uint8_t chunkHeader[aiff::chunk::kHeaderSize];
  aiff::WalkChunks(source, chunkHeader, sizeof chunkHeader, [&](const aiff::ChunkSeen& seen) {
    const uint32_t at = seen.extent.start;
    const uint32_t size = seen.extent.ckSize;
    const uint64_t dataStart = uint64_t{at} + aiff::chunk::kHeaderSize;
    // Unsigned, so it relies on the chunk's header lying wholly within the file; otherwise it
    // would wrap to a huge number.
    const uint64_t available = fileSize - dataStart;
    const ChunkEntry entry{FourCharCode(seen.id), at, size, std::min<uint64_t>(size, available)};
    if (out.chunks.size() < kMaxListedChunks) {
      out.chunks.push_back(entry);
    } else if (out.chunks.size() == kMaxListedChunks) {
      // The "..." entry takes the list one past the limit, so neither branch is taken again and
      // the note appears once. Chunks beyond the limit are still read for their metadata.
      out.notes.push_back("more than " + std::to_string(kMaxListedChunks) +
                          " chunks; the rest are not listed");
      out.chunks.push_back({"...", at, 0, 0});
    }
    if (size > available) {
      out.notes.push_back("chunk '" + entry.id + "' at " + std::to_string(at) + " claims " +
                          std::to_string(size) + " bytes, the file ends " +
                          std::to_string(available) + " bytes later");
    }
    const uint32_t id = seen.id;
    const bool wanted =
        IsTextChunk(id) || id == FourCC("MARK") || id == FourCC("COMT") || id == FourCC("INST");
    // The first ID3 chunk wins; only its place and size are kept, its data is not read here.
    if (IsId3Chunk(id) && !out.id3) out.id3 = entry;
    if (wanted) {
      // The smallest of claimed size, bytes left and the limit, so a false size cannot cause a
      // huge allocation.
      const auto length =
          static_cast<uint32_t>(std::min<uint64_t>({size, available, kMaxTextBytes}));
      Bytes data(length);
      if (source.Read(dataStart, data.data(), length) != length) return false;
      // Only for a chunk that lies whole in the file; one the file cuts short has had its note
      // above.
      if (length < size && size <= available) {
        out.notes.push_back("chunk '" + entry.id + "' at " + std::to_string(at) +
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
        // Only INST is left here. A second INST replaces the first, while texts, markers and
        // comments add up.
        ReadInstrument(data, out);
      }
    }
    // The walk ends where the 32-bit offset of the next chunk wraps.
    if (seen.extent.next() <= at &&
        seen.extent.paddedBytes() < available + aiff::chunk::kHeaderSize) {
      // The available bytes plus the header equal fileSize - at, so the note is made only when the
      // file goes on after this chunk.
      out.notes.push_back("the chunk after '" + entry.id + "' at " + std::to_string(at) +
                          " lies past 4 GiB, where a reader's walk ends");
    }
    return true;
  });
  return out;
}

AiffMetadata ReadAiffMetadata(const std::filesystem::path& path) {
  const ReadableFile file(path);
  if (!file.problem().empty()) throw Failure(path.string() + ": " + file.problem());
  // Opened through reach(), so that the stream reads the file that was checked; `file` must
  // therefore outlive the reading.
  std::ifstream in(file.reach(), std::ios::binary);
  if (!in) throw Failure(path.string() + ": cannot read its chunks");
  return ReadAiffMetadata(in, file.size());
}

std::string MacTimeStamp(uint32_t seconds) {
  // 1904-01-01 lies 2082844800 seconds before 1970-01-01; the days are counted
  // by hand so no time zone or 32-bit time_t has a say.
  int64_t days = static_cast<int64_t>(seconds) / 86400 - 24107;  // days from 1970-01-01
  const auto rest = static_cast<int>(seconds % 86400);
  // Civil date from a day number (Howard Hinnant's algorithm).
  days += 719468;
  // An era is 400 years, or 146097 days, counted from 0000-03-01. For 0 seconds, days is -24107 +
  // 719468 = 695361, which gives era 4 and day 110973 within it.
  const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const auto dayOfEra = static_cast<unsigned>(days - era * 146097);
  // Takes out the leap days before dividing by 365: (110973 - 76 + 3 - 0) / 365 = 303.
  const unsigned yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  // Years here begin in March, which puts the leap day last; mp 0 is March and 10 is January. Day
  // 306 of the year gives mp 10 and day 1.
  const unsigned mp = (5 * dayOfYear + 2) / 153;
  const unsigned day = dayOfYear - (153 * mp + 2) / 5 + 1;
  const unsigned month = mp < 10 ? mp + 3 : mp - 9;
  // January and February belong to the year that began the March before, hence the 1 added: 303 +
  // 1600 + 1 = 1904.
  const int64_t year = static_cast<int64_t>(yearOfEra) + era * 400 + (month <= 2 ? 1 : 0);
  char text[40];
  std::snprintf(text, sizeof text, "%04lld-%02u-%02u %02d:%02d:%02d", static_cast<long long>(year),
                month, day, rest / 3600, rest / 60 % 60, rest % 60);
  return text;
}

}  // namespace hvxhost
