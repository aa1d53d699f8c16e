/*
 * Checks that single-channel runs of stored samples decode to exactly the expected float bits. The
 * expectation comes from three sources: a hand-worked table of edge values, the format's own
 * one-sample Read, and 24-bit arithmetic written out in the test. Each path gets its decode
 * function from ConverterFor; the random runs name every level that runs here, while the other
 * tests leave the level to ConverterFor. Types without a conversion must yield no function at all.
 * The tests share no state, and the random bytes come from a fixed seed, so a failure repeats.
 */
#include "audio/convert/converter.h"
#include "audio/convert/sample_formats.h"
#include "audio/convert/simd_level.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <vector>

namespace {

// One sample as its bytes lie in the file, with the result held as bits so that a NaN can be
// expected with its exact payload.
struct EdgeValue {
  SampleType type;
  std::vector<uint8_t> stored;
  uint32_t expectedBits;
};

// Comparing floats with == would fail for equal NaNs and would accept -0.0 for 0.0; comparing bits
// does neither.
uint32_t BitsOf(float value) { return std::bit_cast<uint32_t>(value); }

// Integers are divided by 2 to the power of their width less one: Int8 0x7F is 127 / 128 =
// 0.9921875. Int32 0x7FFFFFFF does not fit a float's 24 significant bits and rounds up to 2^31,
// hence exactly 1.0. NaN results are written as plain bits, so no float operation can alter them
// on the way.
std::vector<EdgeValue> EdgeValues() {
  return {
      {SampleType::Int8, {0x80}, BitsOf(-1.0f)},
      {SampleType::Int8, {0x7F}, BitsOf(0.9921875f)},
      {SampleType::Int8, {0xFF}, BitsOf(-0.0078125f)},
      {SampleType::Int8, {0x00}, BitsOf(0.0f)},
      {SampleType::Int16BE, {0x80, 0x00}, BitsOf(-1.0f)},
      {SampleType::Int16BE, {0x7F, 0xFF}, BitsOf(0.999969482421875f)},
      {SampleType::Int16BE, {0xFF, 0xFF}, BitsOf(-0x1p-15f)},
      {SampleType::Int16LE, {0x00, 0x80}, BitsOf(-1.0f)},
      {SampleType::Int16LE, {0xFF, 0x7F}, BitsOf(0.999969482421875f)},
      {SampleType::Int16LE, {0x01, 0x00}, BitsOf(0x1p-15f)},
      {SampleType::Int24BE, {0x80, 0x00, 0x00}, BitsOf(-1.0f)},
      {SampleType::Int24BE, {0x7F, 0xFF, 0xFF}, BitsOf(1.0f - 0x1p-23f)},
      {SampleType::Int24BE, {0x00, 0x00, 0x01}, BitsOf(0x1p-23f)},
      {SampleType::Int24BE, {0xFF, 0xFF, 0xFF}, BitsOf(-0x1p-23f)},
      {SampleType::Int32BE, {0x7F, 0xFF, 0xFF, 0xFF}, BitsOf(1.0f)},
      {SampleType::Int32BE, {0x80, 0x00, 0x00, 0x00}, BitsOf(-1.0f)},
      {SampleType::Int32BE, {0x00, 0x00, 0x00, 0x01}, BitsOf(0x1p-31f)},
      {SampleType::Int32BE, {0xFF, 0xFF, 0xFF, 0xFF}, BitsOf(-0x1p-31f)},
      // 0x01000001 needs 25 bits: rounds to even, down to 0x01000000.
      {SampleType::Int32BE, {0x01, 0x00, 0x00, 0x01}, BitsOf(0x1p-7f)},
      // 0x01000003 rounds up to 0x01000004.
      {SampleType::Int32BE,
       {0x01, 0x00, 0x00, 0x03},
       BitsOf(static_cast<float>(0x01000004) * 0x1p-31f)},
      {SampleType::Float32BE, {0x3F, 0x80, 0x00, 0x00}, BitsOf(1.0f)},
      {SampleType::Float32BE, {0xBF, 0x80, 0x00, 0x00}, BitsOf(-1.0f)},
      {SampleType::Float32BE, {0x7F, 0xC0, 0x00, 0x01}, 0x7FC00001u},
      {SampleType::Float32BE, {0xFF, 0xA0, 0x00, 0x05}, 0xFFA00005u},  // signalling NaN
      {SampleType::Float32BE, {0x7F, 0x80, 0x00, 0x00}, 0x7F800000u},
      {SampleType::Float32BE, {0x80, 0x00, 0x00, 0x01}, 0x80000001u},  // negative denormal
  };
}

// Each value alone and at every position of a run longer than the vector
// lanes, so that the vectorised loop, its tail and the last 24-bit sample
// (read without the word load) all meet it.
TEST(SampleDecode, EdgeValuesAtEveryPositionOfARun) {
  for (const EdgeValue& edge : EdgeValues()) {
    SCOPED_TRACE(testing::Message() << "type " << static_cast<uint32_t>(edge.type) << " first byte "
                                    << int{edge.stored[0]});
    const Converter decoder = ConverterFor(edge.type, 1);
    ASSERT_NE(decoder.decode, nullptr);
    // The offsets below are computed from the stored size, so it must equal the width the decoder
    // steps by.
    ASSERT_EQ(decoder.sampleBytes, edge.stored.size());
    const DecodeFn decode = decoder.decode;
    // One sample alone, both sides of 16, and two sixteens with a tail of three.
    for (uint32_t count : {1u, 15u, 16u, 17u, 35u}) {
      for (uint32_t at = 0; at < count; ++at) {
        // The other samples are zero bytes, which are 0.0f in every format here, so a value that
        // spills into a neighbouring position shows up.
        std::vector<uint8_t> stored(size_t{count} * edge.stored.size(), 0);
        std::copy(edge.stored.begin(), edge.stored.end(), stored.begin() + at * edge.stored.size());
        // Exactly sized, so any read past the last sample is outside the buffer.
        std::vector<float> decoded(count + 1, 7.0f);
        decode(stored.data(), decoded.data(), count);
        for (uint32_t k = 0; k < count; ++k) {
          EXPECT_EQ(BitsOf(decoded[k]), k == at ? edge.expectedBits : BitsOf(0.0f))
              << "count " << count << " at " << at << " k " << k;
        }
        // No edge value decodes to 7.0f, so an extra write changes this last element.
        EXPECT_EQ(decoded[count], 7.0f) << "wrote past count";
      }
    }
  }
}

// Whole runs at every level that runs here against each sample converted
// alone, over every count up to well past one vector step.
template <typename Format>
void ExpectRunsMatchSingleSamples(SampleType type) {
  std::vector<uint8_t> stored(4096 * Format::sizeInBytes);
  uint32_t x = 12345;
  // The cast keeps bits 23 to 30 of the state; the low bits of such a generator repeat after short
  // periods.
  for (uint8_t& b : stored) b = static_cast<uint8_t>((x = x * 1103515245u + 12345u) >> 23);
  for (SimdLevel level : kSimdLevels) {
    if (!SimdLevelRuns(level)) continue;
    const DecodeFn decode = ConverterFor(type, 1, level).decode;
    // Steps by one up to 48, then doubles: 96, 192 and so on to 3072. The next, 6144, ends the
    // loop, so the copy below stays inside `stored`.
    for (uint32_t count = 0; count <= 4096; count = count < 48 ? count + 1 : count * 2) {
      // Copied to the exact length, so a read past the last sample leaves the vector. For count 0
      // it is empty and decode must touch nothing.
      const std::vector<uint8_t> exact(stored.begin(),
                                       stored.begin() + count * Format::sizeInBytes);
      std::vector<float> run(count + 1, 7.0f);
      decode(exact.data(), run.data(), count);
      for (uint32_t k = 0; k < count; ++k) {
        ASSERT_EQ(BitsOf(run[k]), BitsOf(Format::Read(&exact[size_t{k} * Format::sizeInBytes])))
            << "width " << Format::sizeInBytes << " level " << static_cast<uint32_t>(level)
            << " count " << count << " k " << k;
      }
      ASSERT_EQ(run[count], 7.0f) << "wrote past count " << count;
    }
  }
}

// The template argument supplies the width and the reference Read, the enumerator picks the
// decoder; the compiler does not check that the two match.
TEST(SampleDecode, RunsAgreeWithSamplesConvertedAlone) {
  ExpectRunsMatchSingleSamples<sample::Int8>(SampleType::Int8);
  ExpectRunsMatchSingleSamples<sample::Int16LE>(SampleType::Int16LE);
  ExpectRunsMatchSingleSamples<sample::Int16BE>(SampleType::Int16BE);
  ExpectRunsMatchSingleSamples<sample::Int24BE>(SampleType::Int24BE);
  ExpectRunsMatchSingleSamples<sample::Int32BE>(SampleType::Int32BE);
  ExpectRunsMatchSingleSamples<sample::Float32BE>(SampleType::Float32BE);
}

TEST(SampleDecode, TwentyFourBitSamplesAreTheirValueOverTwoToTheTwentyThird) {
  // Every byte value in every position of a 24-bit sample, in one run.
  std::vector<uint8_t> stored;
  for (uint32_t v = 0; v < 256; ++v) {
    // Each expression runs through all 256 values as v does, since multiplying by an odd number
    // modulo 256 only reorders them. Six bytes per v make two samples.
    for (uint8_t b : {uint8_t(v), uint8_t(255 - v), uint8_t(v * 7), uint8_t(v ^ 0x5A),
                      uint8_t(v + 1), uint8_t(v * 13)}) {
      stored.push_back(b);
    }
  }
  const auto count = static_cast<uint32_t>(stored.size() / 3);
  std::vector<float> decoded(count);
  ConverterFor(SampleType::Int24BE, 1).decode(stored.data(), decoded.data(), count);
  for (uint32_t k = 0; k < count; ++k) {
    const uint8_t* p = &stored[size_t{k} * 3];
    // Only the first byte carries the sign: FF FF FF gives -65536 | 0xFF00 | 0xFF = -1.
    const int32_t s = (int32_t{static_cast<int8_t>(p[0])} << 16) | (p[1] << 8) | p[2];
    // A 24-bit integer fits a float exactly and dividing by 2^23 only changes the exponent, so the
    // bits can be compared without tolerance.
    ASSERT_EQ(BitsOf(decoded[k]), BitsOf(static_cast<float>(s) / 8388608.0f)) << k;
  }
}

TEST(SampleDecode, OtherHasNoDecoderAndNoWidth) {
  // The two cast numbers must be refused just as Other is, so that a null check on decode covers
  // them too.
  for (SampleType type :
       {SampleType::Other, static_cast<SampleType>(2), static_cast<SampleType>(12)}) {
    EXPECT_EQ(ConverterFor(type, 1).decode, nullptr);
    EXPECT_EQ(ConverterFor(type, 1).sampleBytes, 0u);
  }
}

}  // namespace
