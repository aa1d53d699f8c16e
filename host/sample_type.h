// Sample encodings, as the host is told them and the conversion applies them.
#pragma once

#include <cstdint>

enum class SampleType : uint32_t {
  Int8 = 1,
  Int16LE = 3,
  Int16BE = 8,
  Int24BE = 9,
  Int32BE = 10,
  Float32BE = 11,
  Other = 14,
};
