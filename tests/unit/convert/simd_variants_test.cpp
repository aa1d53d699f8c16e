// Every SIMD version of the conversions against the scalar one, bit for bit: random bytes, edge
// values at every position of a vector, NaN patterns, misaligned and exactly sized buffers, and
// lengths on both sides of each vector width.
#include "audio/convert/converter.h"
#include "audio/convert/simd_level.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

namespace {

constexpr SimdLevel kVectorLevels[] = {SimdLevel::Sse2, SimdLevel::Ssse3, SimdLevel::Avx2};

std::vector<SimdLevel> RunningVectorLevels() {
  std::vector<SimdLevel> levels;
  for (SimdLevel level : kVectorLevels) {
    if (SimdLevelRuns(level)) levels.push_back(level);
  }
  return levels;
}

// Lengths around every vector width the versions use, and whole blocks.
std::vector<uint32_t> Counts(uint32_t sampleBytes) {
  std::vector<uint32_t> counts;
  for (uint32_t n = 0; n <= 70; ++n) counts.push_back(n);
  counts.push_back(1000);
  counts.push_back(32768 / sampleBytes);
  return counts;
}

// Stored bytes with the extremes of each width spread through random ones.
std::vector<uint8_t> StoredSamples(uint32_t sampleBytes, uint32_t count, std::mt19937& random) {
  static const std::vector<std::vector<uint8_t>> kEdges = {
      {0x80, 0x00, 0x00, 0x00},
      {0x7F, 0xFF, 0xFF, 0xFF},
      {0xFF, 0xFF, 0xFF, 0xFF},
      {0x00, 0x00, 0x00, 0x01},
      {0x00, 0x00, 0x00, 0x00},
      {0x01, 0x00, 0x00, 0x03},
      // NaNs quiet and signalling, with payloads and either sign; infinities;
      // denormals.
      {0x7F, 0xC0, 0x00, 0x01},
      {0xFF, 0xA0, 0x00, 0x05},
      {0x7F, 0x80, 0x00, 0x01},
      {0xFF, 0xFF, 0xFF, 0xFE},
      {0x7F, 0x80, 0x00, 0x00},
      {0xFF, 0x80, 0x00, 0x00},
      {0x80, 0x00, 0x00, 0x01},
      {0x00, 0x7F, 0xFF, 0xFF},
  };
  std::vector<uint8_t> stored(size_t{count} * sampleBytes);
  for (uint8_t& byte : stored) byte = static_cast<uint8_t>(random());
  for (uint32_t k = 0; k < count; ++k) {
    if (random() % 3 != 0) continue;
    const std::vector<uint8_t>& edge = kEdges[random() % kEdges.size()];
    std::copy_n(edge.begin(), sampleBytes, stored.begin() + size_t{k} * sampleBytes);
  }
  return stored;
}

std::vector<uint32_t> Bits(const std::vector<float>& values) {
  std::vector<uint32_t> bits(values.size());
  std::memcpy(bits.data(), values.data(), values.size() * sizeof(float));
  return bits;
}

TEST(SimdVariants, ScalarAndSse2RunOnEveryX86Cpu) {
  EXPECT_TRUE(SimdLevelRuns(SimdLevel::Scalar));
#if defined(__x86_64__) || defined(_M_X64)
  EXPECT_TRUE(SimdLevelRuns(SimdLevel::Sse2));
  // Unless DZ_SIMD_LEVEL holds it lower.
  if (std::getenv("DZ_SIMD_LEVEL") == nullptr) {
    EXPECT_NE(BestSimdLevel(), SimdLevel::Scalar);
  }
#endif
  EXPECT_TRUE(SimdLevelRuns(BestSimdLevel()));
}

TEST(SimdVariants, EveryConversionGivesTheScalarBits) {
  const SampleType types[] = {SampleType::Int8,    SampleType::Int16LE, SampleType::Int16BE,
                              SampleType::Int24BE, SampleType::Int32BE, SampleType::Float32BE};
  std::mt19937 random(7);
  for (SimdLevel level : RunningVectorLevels()) {
    for (SampleType type : types) {
      const Converter reference = ConverterFor(type, 1, SimdLevel::Scalar);
      const Converter vector = ConverterFor(type, 1, level);
      ASSERT_NE(vector.decode, nullptr);
      ASSERT_EQ(vector.sampleBytes, reference.sampleBytes);
      for (uint32_t count : Counts(reference.sampleBytes)) {
        for (size_t misalign : {0, 1, 3}) {
          SCOPED_TRACE(testing::Message() << "level " << static_cast<uint32_t>(level) << " type "
                                          << static_cast<uint32_t>(type) << " count " << count
                                          << " misaligned by " << misalign);
          const std::vector<uint8_t> samples = StoredSamples(reference.sampleBytes, count, random);
          // Exactly sized, so a read past the last sample leaves the buffer.
          std::vector<uint8_t> stored(misalign + samples.size());
          std::copy(samples.begin(), samples.end(),
                    stored.begin() + static_cast<ptrdiff_t>(misalign));
          std::vector<float> expected(count + 1, 5.0f);
          std::vector<float> decoded(count + 1, 5.0f);
          reference.decode(stored.data() + misalign, expected.data(), count);
          vector.decode(stored.data() + misalign, decoded.data(), count);
          ASSERT_EQ(Bits(decoded), Bits(expected));
        }
      }
    }
  }
}

}  // namespace
