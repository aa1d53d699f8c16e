// Stored sample formats, one tiny type per format: its width, its byte
// order and the conversion of one sample; and the one mapping from a
// SampleType to its format. Integers are converted to the nearest float and
// scaled by a power of two, so full scale is -1.0 and the product is exact.
#pragma once

#include "aiff/big_endian.h"
#include "host/sample_type.h"

#include <bit>
#include <cstdint>

namespace sample {

struct Int8 {
  static constexpr uint32_t sizeInBytes = 1;
  static constexpr bool littleEndian = false;
  static constexpr bool isFloat = false;
  static float Read(const uint8_t* p) {
    return static_cast<float>(static_cast<int8_t>(p[0])) * 0x1p-7f;
  }
};

struct Int16LE {
  static constexpr uint32_t sizeInBytes = 2;
  static constexpr bool littleEndian = true;
  static constexpr bool isFloat = false;
  static float Read(const uint8_t* p) {
    return static_cast<float>(static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8)))) *
           0x1p-15f;
  }
};

struct Int16BE {
  static constexpr uint32_t sizeInBytes = 2;
  static constexpr bool littleEndian = false;
  static constexpr bool isFloat = false;
  static float Read(const uint8_t* p) {
    return static_cast<float>(static_cast<int16_t>(aiff::be16(p))) * 0x1p-15f;
  }
};

// The sample fills the upper three bytes of a 32-bit integer.
struct Int24BE {
  static constexpr uint32_t sizeInBytes = 3;
  static constexpr bool littleEndian = false;
  static constexpr bool isFloat = false;
  static float Read(const uint8_t* p) {
    const uint32_t value = (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8);
    return static_cast<float>(static_cast<int32_t>(value)) * 0x1p-31f;
  }
};

struct Int32BE {
  static constexpr uint32_t sizeInBytes = 4;
  static constexpr bool littleEndian = false;
  static constexpr bool isFloat = false;
  static float Read(const uint8_t* p) {
    return static_cast<float>(static_cast<int32_t>(aiff::be32(p))) * 0x1p-31f;
  }
};

// The bits are the value: NaN payloads and infinities pass unchanged.
struct Float32BE {
  static constexpr uint32_t sizeInBytes = 4;
  static constexpr bool littleEndian = false;
  static constexpr bool isFloat = true;
  static float Read(const uint8_t* p) { return std::bit_cast<float>(aiff::be32(p)); }
};

// fn(Format{}) for the format of `type`; `none` for a type without one
// (Other, and numbers that name no SampleType).
template <typename Fn, typename R>
R WithFormat(SampleType type, Fn fn, R none) {
  switch (type) {
    case SampleType::Int8:
      return fn(Int8{});
    case SampleType::Int16LE:
      return fn(Int16LE{});
    case SampleType::Int16BE:
      return fn(Int16BE{});
    case SampleType::Int24BE:
      return fn(Int24BE{});
    case SampleType::Int32BE:
      return fn(Int32BE{});
    case SampleType::Float32BE:
      return fn(Float32BE{});
    case SampleType::Other:
      break;
  }
  return none;
}

}  // namespace sample
