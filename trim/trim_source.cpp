#include "trim/trim_source.h"

#include "aiff/big_endian.h"
#include "aiff/chunk_extent.h"
#include "aiff/chunk_reader.h"
#include "aiff/read_fully.h"

#include <algorithm>
#include <limits>

namespace {

using namespace aiff;

constexpr uint64_t kMaxCkSize = std::numeric_limits<uint32_t>::max();

// FORM ckSize of the new file: form type, COMM chunk, SSND header, frames.
// The COMM chunk keeps its pad byte, or a reader walking the new file would
// miss the SSND chunk after an odd one.
constexpr uint64_t FormCkSize(uint64_t commBytes, uint64_t dataBytes) {
  return (form::kSize - form::kFormType) + commBytes + ssnd::kImageSize + dataBytes;
}

// Exactly `count` bytes at `offset`; false on a failed or short read.
bool ReadExactly(ZUT::File& file, int64_t offset, uint8_t* bytes, uint32_t count) {
  if (file.SetFilePointer(offset, ZUT::FilePointerMoveMethod::Begin) < 0) return false;
  uint32_t delivered = 0;
  return ReadFully(file, bytes, count, delivered) >= 0 && delivered == count;
}

}  // namespace

Result ReadTrimSource(ZUT::File& file, TrimSource& source) {
  if (!ReadExactly(file, 0, source.form, form::kSize)) return Result::SourceHeaderUnreadable;

  source.dataOffset = FindSoundDataOffset(file);
  if (source.dataOffset < 0) return Result::SourceHeaderUnreadable;

  // Found by its header alone, so that a COMM chunk ending the file is found
  // too; then read whole, so that a chunk the file cuts short is refused. Its
  // size is checked before memory is taken for it: the word is the file's.
  uint8_t header[chunk::kHeaderSize];
  const int32_t at = FindChunk(file, kComm, header, chunk::kHeaderSize);
  if (at <= 0) return Result::SourceHeaderUnreadable;
  const ChunkExtent extent{static_cast<uint32_t>(at), be32(header + chunk::kCkSize)};
  if (extent.ckSize < comm::kPlainCkSize || extent.ckSize > comm::kMaxCkSize) {
    return Result::SourceHeaderUnreadable;
  }
  const auto chunkBytes = static_cast<uint32_t>(extent.bytes());
  source.comm = std::make_unique_for_overwrite<uint8_t[]>(extent.paddedBytes());
  if (!ReadExactly(file, at, source.comm.get(), chunkBytes)) return Result::SourceHeaderUnreadable;
  if (extent.paddedBytes() > chunkBytes) source.comm[chunkBytes] = 0;
  // Frames as wide as the reader takes them, from the same decoding.
  if (DecodeComm(be32(source.form + form::kFormType), source.comm.get(), chunkBytes,
                 source.fields) != CommFault::None) {
    return Result::SourceHeaderUnreadable;
  }
  // Without sound data the frames would be copied from the headers.
  if (source.dataOffset == 0 && source.fields.numSampleFrames != 0) {
    return Result::SourceHeaderUnreadable;
  }
  return Result::NoError;
}

Result PlanTrim(const TrimSource& source, uint32_t startFrame, uint32_t frameCount,
                TrimPlan& plan) {
  const uint32_t sourceFrames = source.fields.numSampleFrames;
  if (startFrame > sourceFrames) return Result::WriteFailed;
  const uint64_t commBytes = ChunkExtent{0, source.fields.ckSize}.paddedBytes();
  const uint64_t frameBytes = source.fields.frameBytes;
  const uint64_t dataBytes = frameBytes * frameCount;
  const uint64_t formCkSize = FormCkSize(commBytes, dataBytes);
  // The SSND ckSize (dataBytes + 8) is smaller still, and so is the buffer.
  if (formCkSize > kMaxCkSize) return Result::WriteFailed;

  plan.commBytes = static_cast<uint32_t>(commBytes);
  plan.dataBytes = static_cast<uint32_t>(dataBytes);
  plan.sourceBytes =
      static_cast<uint32_t>(std::min(frameCount, sourceFrames - startFrame) * frameBytes);
  plan.formCkSize = static_cast<uint32_t>(formCkSize);
  plan.bufferBytes = static_cast<uint32_t>(
      std::min({dataBytes, kCopyFrames * frameBytes, uint64_t{kMaxCopyBufferBytes}}));
  // In 64 bits: a start past 2 GiB is sought, not wrapped back into the file.
  plan.copyStart = static_cast<int64_t>(startFrame * frameBytes) + source.dataOffset;
  return Result::NoError;
}
