#include "tools/hvxhost/file/chunk_walks.h"

#include "aiff/aiff_layout.h"
#include "aiff/big_endian.h"
#include "aiff/chunk_extent.h"

#include <algorithm>

namespace hvxhost {

namespace {

using aiff::be32;
using aiff::FourCC;

constexpr uint64_t kOffsets = uint64_t{1} << 32;  // the host's offsets are 32-bit
constexpr uint32_t kBlock = 65536;                // a run of zeros is read this much at a time

// The identifiers of the chunks writers put in AIFF files: where the bytes
// are no chunk, the writer's walk goes on only at one of these that the
// host's walk reaches, never at sample bytes that look like a name.
constexpr uint32_t kKnownIds[] = {FourCC("COMM"), FourCC("SSND"), FourCC("FVER"), FourCC("MARK"),
                                  FourCC("INST"), FourCC("COMT"), FourCC("NAME"), FourCC("AUTH"),
                                  FourCC("(c) "), FourCC("ANNO"), FourCC("ID3 "), FourCC("id3 "),
                                  FourCC("APPL"), FourCC("MIDI"), FourCC("AESD"), FourCC("CHAN"),
                                  FourCC("basc"), FourCC("trns"), FourCC("cate"), FourCC("PEAK")};

bool Known(uint32_t id) {
  return std::find(std::begin(kKnownIds), std::end(kKnownIds), id) != std::end(kKnownIds);
}

struct Header {
  bool whole = false;  // 8 bytes were there
  uint32_t id = 0;
  uint32_t ckSize = 0;
};

Header HeaderAt(ByteSource& source, uint64_t offset) {
  uint8_t bytes[aiff::chunk::kHeaderSize];
  Header header;
  header.whole = source.Read(offset, bytes, sizeof bytes) == sizeof bytes;
  if (header.whole) {
    header.id = be32(bytes + aiff::chunk::kId);
    header.ckSize = be32(bytes + aiff::chunk::kCkSize);
  }
  return header;
}

bool IsZero(const Header& header) { return header.whole && header.id == 0 && header.ckSize == 0; }

// Where a run of zero headers from `offset` ends, in steps of 8 bytes: at
// the first header that holds anything, or where no whole header is left.
uint64_t ZeroRunEnd(ByteSource& source, uint64_t offset) {
  std::vector<uint8_t> block(kBlock);
  for (;;) {
    const uint32_t got = source.Read(offset, block.data(), kBlock);
    for (uint32_t at = 0; at + aiff::chunk::kHeaderSize <= got; at += aiff::chunk::kHeaderSize) {
      if (std::any_of(&block[at], &block[at + aiff::chunk::kHeaderSize],
                      [](uint8_t b) { return b != 0; })) {
        return offset + at;
      }
    }
    if (got < kBlock) return offset + got / aiff::chunk::kHeaderSize * aiff::chunk::kHeaderSize;
    offset += kBlock;
  }
}

SurveyChunk ChunkAt(uint64_t offset, const Header& header, uint64_t fileSize) {
  SurveyChunk chunk;
  chunk.id = header.id;
  chunk.offset = offset;
  chunk.ckSize = header.ckSize;
  chunk.held = std::min<uint64_t>(chunk.ckSize, fileSize - chunk.dataStart());
  return chunk;
}

// Where the host's walk goes after the chunk at `offset`, when its size
// wraps the 32-bit offset and lands after it; none otherwise.
std::optional<uint64_t> WrappedNext(uint64_t offset, uint32_t ckSize) {
  if (offset >= kOffsets) return std::nullopt;
  const aiff::ChunkExtent extent{static_cast<uint32_t>(offset), ckSize};
  if (offset + extent.paddedBytes() < kOffsets || extent.next() <= offset) return std::nullopt;
  return extent.next();
}

std::optional<uint32_t> IdAt(ByteSource& source, uint64_t offset) {
  const Header header = HeaderAt(source, offset);
  return header.whole && IsChunkId(header.id) ? std::optional<uint32_t>(header.id) : std::nullopt;
}

// The first chunk of a known kind the host's walk meets after `offset`.
const SurveyChunk* HostFindsAfter(const HostWalk& host, uint64_t offset) {
  for (const SurveyChunk& chunk : host.chunks) {
    if (chunk.offset > offset && Known(chunk.id)) return &chunk;
  }
  return nullptr;
}

}  // namespace

bool IsChunkId(uint32_t id) {
  for (int shift = 0; shift < 32; shift += 8) {
    const auto c = static_cast<uint8_t>(id >> shift);
    if (c < 0x20 || c > 0x7E) return false;
  }
  return true;
}

HostWalk WalkAsHost(ByteSource& source) {
  HostWalk walk;
  uint64_t at = aiff::chunk::kFirst;
  while (at < kOffsets && walk.chunks.size() < kMaxChunks) {
    const Header header = HeaderAt(source, at);
    if (!header.whole) break;
    if (IsZero(header)) {
      // Each empty header steps 8 bytes on, as far as the offsets reach.
      at = std::min(ZeroRunEnd(source, at), kOffsets);
      continue;
    }
    walk.chunks.push_back(ChunkAt(at, header, source.size()));
    const uint32_t next = aiff::ChunkExtent{static_cast<uint32_t>(at), header.ckSize}.next();
    if (next <= at) break;
    at = next;
  }
  return walk;
}

WriterWalk WalkAsWritten(ByteSource& source, const HostWalk& host) {
  WriterWalk walk;
  const uint64_t fileSize = source.size();
  uint64_t at = aiff::chunk::kFirst;
  while (at + aiff::chunk::kHeaderSize <= fileSize && walk.chunks.size() < kMaxChunks) {
    const Header header = HeaderAt(source, at);
    if (IsZero(header)) {
      const uint64_t end = ZeroRunEnd(source, at);
      walk.zeroRuns.push_back({at, end - at});
      at = end;
      continue;
    }
    if (!IsChunkId(header.id)) {
      const SurveyChunk* found = HostFindsAfter(host, at);
      if (found == nullptr) {
        walk.trailingAt = at;
        break;
      }
      walk.gaps.push_back({at, found->offset - at});
      at = found->offset;
      continue;
    }
    SurveyChunk chunk = ChunkAt(at, header, fileSize);
    uint64_t next = chunk.dataStart() + chunk.ckSize;
    chunk.wrapsTo = WrappedNext(at, chunk.ckSize);
    if (chunk.wrapsTo) {
      // The host's walk goes on there; what lies between is this chunk's.
      chunk.held = std::min<uint64_t>(chunk.held,
                                      *chunk.wrapsTo - std::min(*chunk.wrapsTo, chunk.dataStart()));
      next = *chunk.wrapsTo;
    } else if ((chunk.ckSize & 1u) != 0 && next <= fileSize) {
      // The next chunk where a pad byte is stepped over, or right after the
      // data where the writer left the pad byte out.
      if (next == fileSize || (!IdAt(source, next + 1) && IdAt(source, next))) {
        chunk.padMissing = true;
      } else {
        ++next;
      }
    }
    walk.chunks.push_back(chunk);
    at = next;
  }
  // Bytes at the end too few for a chunk header are no chunk either.
  if (!walk.trailingAt && at < fileSize) walk.trailingAt = at;
  return walk;
}

}  // namespace hvxhost
