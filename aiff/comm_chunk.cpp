#include "aiff/comm_chunk.h"

#include "aiff/aiff_layout.h"
#include "aiff/big_endian.h"
#include "aiff/chunk_extent.h"
#include "aiff/compression.h"
#include "aiff/extended_to_double.h"

#include <algorithm>

namespace aiff {
namespace {

constexpr uint32_t kTypeEnd = comm::kCompressionType + comm::kCompressionTypeSize;

// Samples are stored left-justified in whole bytes, so 12 bits take 2 bytes
// and 20 bits take 3; "fl32" samples take 4 whatever the size field says.
uint32_t StoredSampleBytes(int16_t sampleSize, Compression compression) {
  if (compression == Compression::Float32) return 4;
  return (static_cast<uint32_t>(sampleSize) + 7u) / 8u;  // sampleSize is positive here
}

// The compression type counts in an AIFF-C file only, and only the bytes of
// it that the chunk holds: the rest belong to the next chunk and read as zero.
uint32_t CompressionType(uint32_t formType, const uint8_t* bytes, uint32_t chunkBytes) {
  if (formType != kAifc) return 0;
  uint8_t type[comm::kCompressionTypeSize] = {};
  for (uint32_t i = 0; i < comm::kCompressionTypeSize; ++i) {
    if (comm::kCompressionType + i < chunkBytes) type[i] = bytes[comm::kCompressionType + i];
  }
  return be32(type);
}

Compression Classify(uint32_t formType, uint32_t compressionType) {
  if (formType == kAiff) return Compression::None;
  if (formType != kAifc) return Compression::UnknownForm;
  return ClassifyCompression(compressionType);
}

}  // namespace

CommFault DecodeComm(uint32_t formType, const uint8_t* bytes, uint32_t count, CommChunk& comm) {
  if (count < chunk::kHeaderSize) return CommFault::CutShort;
  comm.ckSize = be32(bytes + chunk::kCkSize);
  if (comm.ckSize < comm::kPlainCkSize) return CommFault::TooShort;
  if (comm.ckSize > comm::kMaxCkSize) return CommFault::TooLarge;
  // Every field read must lie in the bytes given: up to the rate, and up to
  // the compression type where the chunk of an AIFF-C file holds it.
  const auto chunkBytes =
      static_cast<uint32_t>(std::min<uint64_t>(ChunkExtent{0, comm.ckSize}.bytes(), kTypeEnd));
  const uint32_t used = formType == kAifc ? chunkBytes : comm::kSampleRate + comm::kSampleRateSize;
  if (count < used) return CommFault::CutShort;

  comm.numChannels = static_cast<int16_t>(be16(bytes + comm::kNumChannels));
  comm.numSampleFrames = be32(bytes + comm::kNumSampleFrames);
  comm.sampleSize = static_cast<int16_t>(be16(bytes + comm::kSampleSize));
  comm.sampleRate = ExtendedToDouble(bytes + comm::kSampleRate);
  comm.compressionType = CompressionType(formType, bytes, chunkBytes);
  comm.compression = Classify(formType, comm.compressionType);
  // "fl32" fixes its own width, so its size field is not consulted.
  if (comm.numChannels <= 0) return CommFault::NoChannels;
  if (comm.sampleSize <= 0 && comm.compression != Compression::Float32) {
    return CommFault::NoSampleBits;
  }
  comm.sampleBytes = StoredSampleBytes(comm.sampleSize, comm.compression);
  comm.frameBytes = comm.sampleBytes * static_cast<uint32_t>(comm.numChannels);
  return CommFault::None;
}

}  // namespace aiff
