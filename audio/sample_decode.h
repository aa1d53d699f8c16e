// Stored sample formats and their conversion to floats, one tiny type per
// format. Integers are converted to the nearest float and scaled by a power of
// two, so full scale is -1.0 and the product is exact.
#pragma once

#include "audio/sample_type.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace sample {

// A 32-bit big-endian word loaded whole. Without SSSE3 the byte swap does not
// vectorise, but as one scalar load it beats four byte loads.
inline uint32_t LoadBe32(const uint8_t* p) {
  uint32_t word;
  std::memcpy(&word, p, sizeof word);
  if constexpr (std::endian::native == std::endian::little) word = __builtin_bswap32(word);
  return word;
}

struct Int8 {
  static constexpr uint32_t sizeInBytes = 1;
  static float Read(const uint8_t* p) { return static_cast<float>(static_cast<int8_t>(p[0])) * 0x1p-7f; }
};

struct Int16LE {
  static constexpr uint32_t sizeInBytes = 2;
  static float Read(const uint8_t* p) {
    return static_cast<float>(static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8)))) * 0x1p-15f;
  }
};

struct Int16BE {
  static constexpr uint32_t sizeInBytes = 2;
  static float Read(const uint8_t* p) {
    return static_cast<float>(static_cast<int16_t>(static_cast<uint16_t>((p[0] << 8) | p[1]))) * 0x1p-15f;
  }
};

// The sample fills the upper three bytes of a 32-bit integer.
struct Int24BE {
  static constexpr uint32_t sizeInBytes = 3;
  static float Read(const uint8_t* p) {
    const uint32_t value = (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8);
    return static_cast<float>(static_cast<int32_t>(value)) * 0x1p-31f;
  }
  // Also loads the byte after the sample, which must exist.
  static float ReadWord(const uint8_t* p) {
    return static_cast<float>(static_cast<int32_t>(LoadBe32(p) & 0xFFFFFF00u)) * 0x1p-31f;
  }
};

struct Int32BE {
  static constexpr uint32_t sizeInBytes = 4;
  static float Read(const uint8_t* p) {
    // Sums rather than shifts and ors: the compiler would fold those into a
    // byte swap, which does not vectorise on plain x86-64; this does.
    const uint32_t value = uint32_t{p[0]} * 0x1000000u + uint32_t{p[1]} * 0x10000u +
                           uint32_t{p[2]} * 0x100u + uint32_t{p[3]};
    return static_cast<float>(static_cast<int32_t>(value)) * 0x1p-31f;
  }
};

// The bits are the value: NaN payloads and infinities pass unchanged.
struct Float32BE {
  static constexpr uint32_t sizeInBytes = 4;
  static float Read(const uint8_t* p) { return std::bit_cast<float>(LoadBe32(p)); }
};

// Converts `count` consecutive samples. Fixed runs of lanes let the compiler
// vectorise at -O2, whose cost model refuses loops that need a scalar tail.
template <typename Format>
void DecodeSamples(const uint8_t* __restrict source, float* __restrict destination, uint32_t count) {
  constexpr uint32_t kLanes = 16;
  uint32_t k = 0;
  for (; count - k >= kLanes; k += kLanes) {
    const uint8_t* run = source + size_t{k} * Format::sizeInBytes;
    float* out = destination + k;
    for (uint32_t j = 0; j < kLanes; ++j) out[j] = Format::Read(run + size_t{j} * Format::sizeInBytes);
  }
  for (; k < count; ++k) destination[k] = Format::Read(source + size_t{k} * Format::sizeInBytes);
}

// 24-bit samples read as whole words, all but the last, whose fourth byte may
// lie past the block.
template <>
inline void DecodeSamples<Int24BE>(const uint8_t* __restrict source, float* __restrict destination,
                                   uint32_t count) {
  if (count == 0) return;
  for (uint32_t k = 0; k + 1 < count; ++k) destination[k] = Int24BE::ReadWord(source + size_t{k} * 3);
  destination[count - 1] = Int24BE::Read(source + size_t{count - 1} * 3);
}

}  // namespace sample

using DecodeFn = void (*)(const uint8_t* source, float* destination, uint32_t count);

// The conversion of one SampleType and the bytes of a stored sample it reads.
struct SampleDecoder {
  DecodeFn decode = nullptr;
  uint32_t sizeInBytes = 0;
};

// Chosen once per block; empty (null, width 0) for a type the decoder does not
// convert. Each conversion is compiled on its own, as its own vectorised loop.
SampleDecoder DecoderFor(SampleType type);
