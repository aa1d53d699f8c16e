#include "aiff/chunk_reader.h"

#include "aiff/aiff_layout.h"
#include "aiff/big_endian.h"
#include "aiff/chunk_extent.h"
#include "aiff/chunk_walk.h"
#include "aiff/read_fully.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace aiff {
namespace {

// One read at `offset`; answers its failure, else the bytes it delivered,
// with the rest of the image cleared. A failed seek would leave the read at
// another place in the file, so it fails the read.
int32_t ReadAt(ZUT::File& file, uint32_t offset, uint8_t* image, uint32_t byteCount,
               uint32_t& delivered) {
  delivered = 0;
  const int32_t sought = file.SetFilePointer(int64_t{offset}, ZUT::FilePointerMoveMethod::Begin);
  if (sought < 0) return sought;
  const int32_t read = ReadFully(file, image, byteCount, delivered);
  if (read < 0) {
    delivered = 0;
    return read;
  }
  std::memset(image + delivered, 0, byteCount - delivered);
  return 0;
}

// The walk over the plug-in's file.
template <typename Visit>
int32_t Walk(ZUT::File& file, uint8_t* image, uint32_t byteCount, Visit&& visit) {
  const auto readAt = [&file](uint32_t offset, uint8_t* bytes, uint32_t count,
                              uint32_t& delivered) {
    return ReadAt(file, offset, bytes, count, delivered);
  };
  return WalkChunks(readAt, image, byteCount, visit);
}

}  // namespace

int32_t FindChunk(ZUT::File& file, uint32_t id, uint8_t* image, uint32_t byteCount) {
  int32_t found = 0;
  const int32_t walked = Walk(file, image, byteCount, [&](const ChunkSeen& seen) {
    if (seen.delivered < byteCount) return false;
    if (seen.id != id) return true;
    found = static_cast<int32_t>(seen.extent.start);
    return false;
  });
  return walked < 0 ? walked : found;
}

uint32_t ReadFormType(ZUT::File& file) {
  uint8_t header[form::kSize];
  uint32_t delivered = 0;
  if (ReadAt(file, 0, header, form::kSize, delivered) < 0) std::memset(header, 0, sizeof header);
  return be32(header + form::kFormType);
}

CommonChunk LocateCommonChunk(ZUT::File& file, uint8_t* image) {
  CommonChunk common;
  bool seen = false;
  uint32_t delivered = 0;
  const int32_t walked = Walk(file, image, comm::kImageSize, [&](const ChunkSeen& visited) {
    if (visited.id != kComm) return true;
    seen = true;
    common.offset = visited.extent.start;
    delivered = visited.delivered;
    return false;
  });
  if (walked < 0 || !seen) {
    common.result = walked;
    return common;
  }
  // Read whole at 2 GiB or beyond, it answers negative as FindChunk does; a
  // chunk that ends the file is read short, and its bytes are still usable.
  if (delivered == comm::kImageSize && static_cast<int32_t>(common.offset) < 0) {
    common.result = static_cast<int32_t>(common.offset);
    return common;
  }
  common.found = true;
  // Image bytes past the chunk's end are another chunk's and read as zero:
  // an 18-byte chunk reads as uncompressed, and one that holds only part of
  // a compression type cannot borrow the rest of "fl32".
  const uint64_t chunkBytes = ChunkExtent{common.offset, be32(image + chunk::kCkSize)}.bytes();
  common.imageBytes = static_cast<uint32_t>(std::min<uint64_t>(delivered, chunkBytes));
  std::memset(image + common.imageBytes, 0, comm::kImageSize - common.imageBytes);
  return common;
}

int32_t ReadCommonChunk(ZUT::File& file, uint8_t* image) {
  return LocateCommonChunk(file, image).result;
}

int32_t FindSoundDataOffset(ZUT::File& file) {
  uint8_t image[ssnd::kImageSize];
  const int32_t found = FindChunk(file, kSsnd, image, ssnd::kImageSize);
  if (found <= 0) return found;
  // Sample data at 2 GiB or beyond answers negative, as data that no reader
  // reaches; a sum past 4 GiB must not wrap back into the headers.
  const uint64_t start =
      uint64_t{static_cast<uint32_t>(found)} + be32(image + ssnd::kOffset) + ssnd::kImageSize;
  if (start > std::numeric_limits<uint32_t>::max()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(static_cast<uint32_t>(start));
}

}  // namespace aiff
