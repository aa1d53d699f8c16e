// The AIFF and AIFF-C layout as the plug-in reads and writes it: the FORM
// header, chunk headers, and the fixed images of the COMM and SSND chunks.
#pragma once

#include "aiff/big_endian.h"

#include <cstdint>

namespace aiff {

inline constexpr uint32_t kForm = FourCC("FORM");
inline constexpr uint32_t kAiff = FourCC("AIFF");
inline constexpr uint32_t kAifc = FourCC("AIFC");
inline constexpr uint32_t kComm = FourCC("COMM");
inline constexpr uint32_t kSsnd = FourCC("SSND");
inline constexpr uint32_t kNone = FourCC("NONE");
inline constexpr uint32_t kFl32 = FourCC("fl32");

// FORM header at file offset 0.
namespace form {
inline constexpr uint32_t kSize = 12;
inline constexpr uint32_t kCkSize = 4;
inline constexpr uint32_t kFormType = 8;
}  // namespace form

// A FORM header of an AIFF or AIFF-C file, from its first `count` bytes. The
// plug-in's reader tests the form type alone; a tool telling AIFF files from
// others needs the "FORM" too.
inline bool IsAiffForm(const uint8_t* header, uint64_t count) {
  if (count < form::kSize || be32(header) != kForm) return false;
  const uint32_t type = be32(header + form::kFormType);
  return type == kAiff || type == kAifc;
}

// Every chunk: identifier, size of the data that follows, data, pad byte when odd.
namespace chunk {
inline constexpr uint32_t kFirst = 12;
inline constexpr uint32_t kHeaderSize = 8;
inline constexpr uint32_t kId = 0;
inline constexpr uint32_t kCkSize = 4;
}  // namespace chunk

// The first 32 bytes of a COMM chunk, header included.
namespace comm {
inline constexpr uint32_t kImageSize = 32;
inline constexpr uint32_t kNumChannels = 8;
inline constexpr uint32_t kNumSampleFrames = 10;
inline constexpr uint32_t kSampleSize = 14;
inline constexpr uint32_t kSampleRate = 16;  // 80-bit extended
inline constexpr uint32_t kSampleRateSize = 10;
inline constexpr uint32_t kCompressionType = 26;
inline constexpr uint32_t kCompressionTypeSize = 4;
// After the type, in AIFF-C: a Pascal string naming the compression (a count
// byte, then that many characters), past the image.
inline constexpr uint32_t kCompressionName = 30;
inline constexpr uint32_t kPlainCkSize = 18;  // an AIFF COMM without compression fields
// Larger than any real COMM chunk: its fields, a compression type and a name
// of at most 255 characters take under 300 bytes.
inline constexpr uint32_t kMaxCkSize = 65536;
}  // namespace comm

// The first 16 bytes of an SSND chunk.
namespace ssnd {
inline constexpr uint32_t kImageSize = 16;
inline constexpr uint32_t kOffset = 8;
inline constexpr uint32_t kBlockSize = 12;
}  // namespace ssnd

}  // namespace aiff
