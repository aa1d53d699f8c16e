#include "trim/trim_source.h"

#include "aiff/big_endian.h"
#include "aiff/chunk_reader.h"
#include "aiff/read_fully.h"
#include "aiff/sample_width.h"

#include <algorithm>
#include <limits>

namespace {

using namespace aiff;

constexpr uint64_t kMaxCkSize = std::numeric_limits<uint32_t>::max();

// FORM ckSize of the new file: form type, COMM chunk, SSND header, frames.
constexpr uint64_t FormCkSize(uint64_t commBytes, uint64_t dataBytes) {
  return (form::kSize - form::kFormType) + commBytes + ssnd::kImageSize + dataBytes;
}

// An odd chunk is followed by a pad byte, or a reader walking the new file
// would miss the SSND chunk after it.
constexpr uint64_t CommBytes(uint32_t ckSize) {
  return uint64_t{chunk::kHeaderSize} + ckSize + (ckSize & 1u);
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
  // too; then read whole, so that a chunk the file cuts short is refused.
  uint8_t header[chunk::kHeaderSize];
  const int32_t at = FindChunk(file, kComm, header, chunk::kHeaderSize);
  if (at <= 0) return Result::SourceHeaderUnreadable;
  source.commCkSize = be32(header + chunk::kCkSize);
  if (source.commCkSize < comm::kPlainCkSize) return Result::SourceHeaderUnreadable;
  if (FormCkSize(CommBytes(source.commCkSize), 0) > kMaxCkSize) return Result::WriteFailed;

  const uint32_t chunkBytes = chunk::kHeaderSize + source.commCkSize;
  // The size is the file's word: the chunk's last byte must be there before
  // memory is taken for it, or a few bytes could claim gigabytes.
  uint8_t lastByte;
  if (!ReadExactly(file, int64_t{at} + chunkBytes - 1, &lastByte, 1)) {
    return Result::SourceHeaderUnreadable;
  }
  source.comm = std::make_unique_for_overwrite<uint8_t[]>(CommBytes(source.commCkSize));
  if (!ReadExactly(file, at, source.comm.get(), chunkBytes)) return Result::SourceHeaderUnreadable;
  if (source.commCkSize & 1u) source.comm[chunkBytes] = 0;
  return Result::NoError;
}

Result PlanTrim(const TrimSource& source, uint32_t startFrame, uint32_t frameCount,
                TrimPlan& plan) {
  const uint8_t* comm = source.comm.get();
  const auto channels = static_cast<int16_t>(be16(comm + comm::kNumChannels));
  const auto sampleSize = static_cast<int16_t>(be16(comm + comm::kSampleSize));
  // As the reader refuses such frames, so does the copy.
  if (channels <= 0 || sampleSize <= 0) return Result::SourceHeaderUnreadable;
  // Frames are as wide as the reader takes them; a compression type counts
  // only where the chunk holds one.
  const bool float32 = be32(source.form + form::kFormType) == kAifc &&
                       chunk::kHeaderSize + source.commCkSize >=
                           comm::kCompressionType + comm::kCompressionTypeSize &&
                       be32(comm + comm::kCompressionType) == kFl32;
  const uint32_t sampleBytes = StoredSampleBytes(sampleSize, float32);

  const uint64_t frameBytes = uint64_t{sampleBytes} * static_cast<uint64_t>(channels);
  const uint64_t dataBytes = frameBytes * frameCount;
  const uint64_t formCkSize = FormCkSize(CommBytes(source.commCkSize), dataBytes);
  // The SSND ckSize (dataBytes + 8) is smaller still, and so is the buffer.
  if (formCkSize > kMaxCkSize) return Result::WriteFailed;

  plan.commBytes = static_cast<uint32_t>(CommBytes(source.commCkSize));
  plan.dataBytes = static_cast<uint32_t>(dataBytes);
  plan.formCkSize = static_cast<uint32_t>(formCkSize);
  plan.bufferBytes =
      static_cast<uint32_t>(std::min<uint64_t>(frameCount, kCopyFrames) * frameBytes);
  // In 64 bits: a start past 2 GiB is sought, not wrapped back into the file.
  plan.copyStart = static_cast<int64_t>(startFrame * frameBytes) + source.dataOffset;
  return Result::NoError;
}
