// The conversion of stored frames straight into channel buffers, at every
// SIMD level, against the one-sample-at-a-time conversion: every format,
// channel counts 1 to 9, every number of delivered channels, each stored
// channel alone, lengths on both sides of each vector step, exactly sized
// stored bytes, and nothing written past the frames asked for.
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

constexpr SampleType kTypes[] = {SampleType::Int8,    SampleType::Int16LE, SampleType::Int16BE,
                                 SampleType::Int24BE, SampleType::Int32BE, SampleType::Float32BE};
constexpr uint32_t kGuard = 0x5EEDF00Du;

std::vector<SimdLevel> RunningLevels() {
  std::vector<SimdLevel> levels;
  for (SimdLevel level : kSimdLevels) {
    if (SimdLevelRuns(level)) levels.push_back(level);
  }
  return levels;
}

// Around every step (4 and 8 frames), and a block.
std::vector<uint32_t> FrameCounts(uint32_t frameBytes) {
  std::vector<uint32_t> counts;
  for (uint32_t n = 0; n <= 20; ++n) counts.push_back(n);
  for (uint32_t n : {31u, 255u, 256u, 257u, 263u, 292u, 293u, 341u, 342u, 343u, 1000u})
    counts.push_back(n);
  counts.push_back(32768 / frameBytes);
  return counts;
}

uint32_t Bits(float value) {
  uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// One buffer per channel with a guard word after the frames.
struct Buffers {
  Buffers(uint32_t channels, uint32_t at, uint32_t frames)
      : storage(channels, std::vector<float>(at + frames + 1)) {
    for (auto& channel : storage) {
      for (float& value : channel) std::memcpy(&value, &kGuard, sizeof value);
      pointers.push_back(channel.data());
    }
  }
  std::vector<std::vector<float>> storage;
  std::vector<float*> pointers;
};

struct Case {
  SimdLevel level;
  SampleType type;
  uint32_t channels;
  uint32_t count;
};

std::ostream& operator<<(std::ostream& os, const Case& c) {
  return os << "level " << static_cast<uint32_t>(c.level) << " type "
            << static_cast<uint32_t>(c.type) << " channels " << c.channels << " frames " << c.count;
}

// The reference: every stored sample converted alone, interleaved.
std::vector<float> Reference(SampleType type, const std::vector<uint8_t>& stored) {
  const Converter scalar = ConverterFor(type, 1, SimdLevel::Scalar);
  std::vector<float> decoded(stored.size() / scalar.sampleBytes);
  scalar.decode(stored.data(), decoded.data(), static_cast<uint32_t>(decoded.size()));
  return decoded;
}

// Buffer c holds, from `at`, sample `source(c)` of every frame, the guard
// word before `at` and after the frames.
template <typename Source>
testing::AssertionResult Holds(const Buffers& buffers, uint32_t at, uint32_t count,
                               uint32_t channels, const std::vector<float>& expected,
                               Source source) {
  for (uint32_t c = 0; c < buffers.storage.size(); ++c) {
    const std::vector<float>& buffer = buffers.storage[c];
    for (uint32_t i = 0; i < buffer.size(); ++i) {
      const bool inside = i >= at && i < at + count;
      const uint32_t want = inside ? Bits(expected[size_t{i - at} * channels + source(c)]) : kGuard;
      if (Bits(buffer[i]) != want) {
        return testing::AssertionFailure() << "buffer " << c << " element " << i << ": " << std::hex
                                           << Bits(buffer[i]) << " not " << want;
      }
    }
  }
  return testing::AssertionSuccess();
}

TEST(FrameConvert, EveryLevelDeliversTheScalarBitsToEveryChannel) {
  std::mt19937 random(17);
  for (SimdLevel level : RunningLevels()) {
    for (SampleType type : kTypes) {
      for (uint32_t channels = 1; channels <= 9; ++channels) {
        const Converter converter = ConverterFor(type, channels, level);
        ASSERT_NE(converter.decode, nullptr);
        const uint32_t frameBytes = channels * converter.sampleBytes;
        for (uint32_t count : FrameCounts(frameBytes)) {
          const Case c{level, type, channels, count};
          SCOPED_TRACE(testing::Message() << c);
          // Exactly sized, so a read past the last frame leaves the buffer.
          std::vector<uint8_t> stored(size_t{count} * frameBytes);
          for (uint8_t& byte : stored) byte = static_cast<uint8_t>(random());
          const std::vector<float> expected = Reference(type, stored);
          for (uint32_t delivered = 1; delivered <= channels; ++delivered) {
            const uint32_t at = 3;
            Buffers buffers(delivered, at, count);
            ConvertFrames(converter, stored.data(), count, buffers.pointers.data(), at, delivered);
            ASSERT_TRUE(Holds(buffers, at, count, channels, expected, [](uint32_t b) { return b; }))
                << delivered << " delivered";
          }
          for (uint32_t channel = 0; channel < channels; ++channel) {
            Buffers buffers(1, 0, count);
            ConvertChannel(converter, stored.data(), count, channel, buffers.pointers[0]);
            ASSERT_TRUE(Holds(buffers, 0, count, channels, expected,
                              [channel](uint32_t) { return channel; }))
                << "channel " << channel << " alone";
          }
        }
      }
    }
  }
}

// Random bits through every conversion of floats: NaNs of every kind move
// unchanged, into every number of delivered channels.
TEST(FrameConvert, EveryChannelCountMovesTheBitsOfEachChannel) {
  std::mt19937 random(23);
  for (SimdLevel level : RunningLevels()) {
    for (uint32_t channels = 1; channels <= 8; ++channels) {
      const Converter converter = ConverterFor(SampleType::Float32BE, channels, level);
      ASSERT_NE(converter.decode, nullptr);
      for (uint32_t count : FrameCounts(4 * channels)) {
        std::vector<uint8_t> stored(size_t{count} * channels * 4);
        for (uint8_t& byte : stored) byte = static_cast<uint8_t>(random());
        const std::vector<float> expected = Reference(SampleType::Float32BE, stored);
        for (uint32_t delivered = 1; delivered <= channels; ++delivered) {
          const Case c{level, SampleType::Float32BE, channels, count};
          SCOPED_TRACE(testing::Message() << c << " delivered " << delivered);
          Buffers buffers(delivered, 0, count);
          ConvertFrames(converter, stored.data(), count, buffers.pointers.data(), 0, delivered);
          ASSERT_TRUE(Holds(buffers, 0, count, channels, expected, [](uint32_t b) { return b; }));
        }
      }
    }
  }
}

TEST(FrameConvert, NoConverterWithoutAConversionOrChannels) {
  EXPECT_EQ(ConverterFor(SampleType::Other, 2, SimdLevel::Scalar).decode, nullptr);
  EXPECT_EQ(ConverterFor(SampleType::Int16BE, 0, SimdLevel::Scalar).decode, nullptr);
  EXPECT_FALSE(ConverterFor(SampleType::Other, 2, SimdLevel::Scalar));
  // Wider frames are converted four channels at a time too.
  const Converter wide = ConverterFor(SampleType::Int16BE, 9, SimdLevel::Scalar);
  EXPECT_NE(wide.group, nullptr);
  EXPECT_EQ(wide.FrameBytes(), 18u);
}

TEST(SimdLevelCap, NamesAndTheirLevels) {
  EXPECT_EQ(SimdLevelNamed("scalar"), SimdLevel::Scalar);
  EXPECT_EQ(SimdLevelNamed("sse2"), SimdLevel::Sse2);
  EXPECT_EQ(SimdLevelNamed("ssse3"), SimdLevel::Ssse3);
  EXPECT_EQ(SimdLevelNamed("avx2"), SimdLevel::Avx2);
  for (const char* other : {"", "AVX2", "sse", "sse3", "avx512", "2"}) {
    EXPECT_EQ(SimdLevelNamed(other), std::nullopt) << other;
  }
  EXPECT_EQ(SimdLevelNamed(nullptr), std::nullopt);
}

// Run once per DZ_SIMD_LEVEL by the test script: the level chosen is the one
// named (or the highest that runs), and every conversion in use is that
// level's, not another's.
TEST(SimdLevelCap, TheChosenLevelInstallsItsOwnConversions) {
  SimdLevel highest = SimdLevel::Scalar;
  for (SimdLevel level : RunningLevels()) highest = std::max(highest, level);
  const std::optional<SimdLevel> named = SimdLevelNamed(std::getenv("DZ_SIMD_LEVEL"));
  const SimdLevel chosen = named ? std::min(*named, highest) : highest;
  ASSERT_EQ(BestSimdLevel(), chosen);
  for (SampleType type : kTypes) {
    SCOPED_TRACE(static_cast<uint32_t>(type));
    for (uint32_t channels = 1; channels <= 8; ++channels) {
      const Converter inUse = ConverterFor(type, channels);
      const Converter atChosen = ConverterFor(type, channels, chosen);
      EXPECT_EQ(inUse.decode, atChosen.decode) << channels;
      EXPECT_EQ(inUse.stereo, atChosen.stereo) << channels;
      EXPECT_EQ(inUse.group, atChosen.group) << channels;
    }
    // Every level has versions of its own, so the comparison above tells
    // them apart.
    for (SimdLevel other : RunningLevels()) {
      if (other == chosen) continue;
      EXPECT_NE(ConverterFor(type, 1, other).decode, ConverterFor(type, 1, chosen).decode);
      EXPECT_NE(ConverterFor(type, 6, other).group, ConverterFor(type, 6, chosen).group);
    }
  }
}

}  // namespace
