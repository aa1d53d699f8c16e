#include "aiff/chunk_reader.h"

#include "aiff/aiff_layout.h"
#include "aiff/big_endian.h"
#include "aiff/chunk_extent.h"
#include "aiff/chunk_walk.h"
#include "aiff/read_fully.h"
#include "host/compiler.h"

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

// The header bytes of one walk, read many chunk headers at a time: a run of
// small chunks is walked in memory, however many there are. Each read
// starts at the chunk that the bytes held do not cover and is twice as long
// as the one before, up to the window: a header of a few chunks costs one
// short read, and a long run of them few long ones.
class HeaderWindow {
 public:
  static constexpr uint32_t kFirstRead = 512;
  static constexpr uint32_t kBytes = 16384;

  explicit HeaderWindow(ZUT::File& file) : file_(file) {}

  // Points `bytes` at `count` bytes at `offset`, fewer where the file ends
  // (or past the window); a read's failure unchanged. Where the bytes held
  // cover the view, as they do for all but a few chunks of a long run, it
  // costs a subtraction and two comparisons.
  int32_t View(uint32_t offset, uint32_t count, const uint8_t*& bytes, uint32_t& delivered) {
    const uint32_t at = offset - start_;  // wraps for an offset before the bytes held
    if (at < held_ && held_ - at >= count) {
      bytes = bytes_ + at;
      delivered = count;
      return 0;
    }
    return Reread(offset, count, bytes, delivered);
  }

 private:
  DZ_NOINLINE int32_t Reread(uint32_t offset, uint32_t count, const uint8_t*& bytes,
                             uint32_t& delivered) {
    if (!Covers(offset, count)) {
      const uint32_t size = std::max(readSize_, std::min(count, kBytes));
      const int32_t read = ReadAt(file_, offset, bytes_, size, held_);
      start_ = offset;
      atEnd_ = held_ < size;
      loaded_ = read >= 0;
      readSize_ = std::min(readSize_ * 2, kBytes);
      if (read < 0) {
        delivered = 0;
        return read;
      }
    }
    // Past the end of the file the view is empty, and points at no byte
    // beyond those held.
    const uint32_t at = std::min(offset - start_, held_);
    bytes = bytes_ + at;
    delivered = std::min(count, held_ - at);
    return 0;
  }

  // Whether the bytes held answer a view at `offset`: they hold all of it,
  // or the file ends within it.
  bool Covers(uint32_t offset, uint32_t count) const {
    if (!loaded_ || offset < start_) return false;
    const uint64_t end = uint64_t{offset} + count;
    return atEnd_ || end <= uint64_t{start_} + held_;
  }

  ZUT::File& file_;
  uint8_t bytes_[kBytes];
  uint32_t start_ = 0;
  uint32_t held_ = 0;
  uint32_t readSize_ = kFirstRead;
  bool atEnd_ = false;
  bool loaded_ = false;
};

// The walk over the plug-in's file. Afterwards `image` holds the bytes of
// the last read, followed by zeros: the found chunk's, or those of the
// read that ended the walk.
template <typename Visit>
int32_t Walk(ZUT::File& file, uint8_t* image, uint32_t byteCount, Visit&& visit) {
  HeaderWindow window(file);
  const uint8_t* last = nullptr;
  uint32_t lastDelivered = 0;
  const auto view = [&](uint32_t offset, uint32_t count, const uint8_t*& bytes,
                        uint32_t& delivered) {
    const int32_t read = window.View(offset, count, bytes, delivered);
    last = bytes;
    lastDelivered = delivered;
    return read;
  };
  const int32_t walked = WalkChunkViews(view, byteCount, visit);
  const uint32_t kept = walked < 0 || last == nullptr ? 0 : lastDelivered;
  if (kept != 0) std::memcpy(image, last, kept);
  std::memset(image + kept, 0, byteCount - kept);
  return walked;
}

}  // namespace

int32_t FindChunk(ZUT::File& file, uint32_t id, uint8_t* image, uint32_t byteCount) {
  int32_t found = 0;
  const int32_t walked =
      Walk(file, image, byteCount, [&found, id, byteCount](const ChunkSeen& seen) {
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
