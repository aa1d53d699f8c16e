/*
 * Picks the functions that turn stored frames into per-channel float buffers, then runs them.
 * FrameConverterFor gathers them for one format, channel count and SIMD level; ConvertFrames takes
 * the first path that fits: plain decode for mono, channel by channel, direct, or tile by tile.
 * Null pointers in the converter steer that choice, so an empty converter must be ruled out before
 * the call. No state outlives a call.
 */
#include "audio/frame_convert.h"

#include "audio/frame_convert_vector.h"
#include "audio/sample_formats.h"

#include <cstddef>
#include <cstring>

namespace {

// Interleaved samples of one tile; small enough that the decoded tile is
// still in the first-level cache when it is spread.
constexpr uint32_t kTileSamples = 2048;

// A constant channel count lets the compiler unroll the walk.
template <uint32_t Channels>
void TransposeEach(const float* frames, uint32_t count, float* const* out, uint32_t delivered) {
  // One pass per delivered channel, so each buffer is written in order: with 6 Channels, c = 2
  // reads floats 2, 8, 14 and so on.
  for (uint32_t c = 0; c < delivered; ++c) {
    const float* source = frames + c;
    float* destination = out[c];
    for (uint32_t j = 0; j < count; ++j) destination[j] = source[size_t{j} * Channels];
  }
}

void TransposeMono(const float* frames, uint32_t count, float* const* out, uint32_t delivered) {
  // The frames are already the channel's samples. With nothing delivered, out[0] is not touched.
  if (delivered != 0 && count != 0) std::memcpy(out[0], frames, size_t{count} * sizeof(float));
}

TransposeFn ScalarTransposer(uint32_t channels) {
  switch (channels) {
    case 1:
      return TransposeMono;
    case 2:
      return TransposeEach<2>;
    case 3:
      return TransposeEach<3>;
    case 4:
      return TransposeEach<4>;
    case 5:
      return TransposeEach<5>;
    case 6:
      return TransposeEach<6>;
    case 7:
      return TransposeEach<7>;
    case 8:
      return TransposeEach<8>;
    default:
      return nullptr;
  }
}

// Null for Other, which makes FrameConverterFor answer with an empty converter.
PickFn PickerFor(SampleType type) {
  switch (type) {
    case SampleType::Int8:
      return PickEach<sample::Int8>;
    case SampleType::Int16LE:
      return PickEach<sample::Int16LE>;
    case SampleType::Int16BE:
      return PickEach<sample::Int16BE>;
    case SampleType::Int24BE:
      return PickEach<sample::Int24BE>;
    case SampleType::Int32BE:
      return PickEach<sample::Int32BE>;
    case SampleType::Float32BE:
      return PickEach<sample::Float32BE>;
    case SampleType::Other:
      break;
  }
  return nullptr;
}

}  // namespace

TransposeFn TransposeFor(uint32_t channels, SimdLevel level) {
  if (!SimdLevelRuns(level) || channels == 0 || channels > kMaxTransposeChannels) return nullptr;
  if (level != SimdLevel::Scalar) {
    // One channel has no vector version and falls through to the plain copy below.
    if (const TransposeFn vector = VectorTransposer(channels, level)) return vector;
  }
  return ScalarTransposer(channels);
}

FrameConverter FrameConverterFor(SampleType type, uint32_t channels, SimdLevel level) {
  const SampleDecoder decoder = DecoderFor(type, level);
  const PickFn pick = PickerFor(type);
  if (decoder.decode == nullptr || pick == nullptr || channels == 0) return {};
  // Above eight channels transpose is null, yet the converter is usable: ConvertFrames then relies
  // on pick alone.
  return {decoder.decode, TransposeFor(channels, level), pick,
          VectorDirectConverter(type, channels, level), channels, decoder.sizeInBytes};
}

FrameConverter FrameConverterFor(SampleType type, uint32_t channels) {
  return FrameConverterFor(type, channels, BestSimdLevel());
}

void ConvertFrames(const FrameConverter& converter, const uint8_t* stored, uint32_t count,
                   float* const* buffers, uint32_t at, uint32_t delivered) {
  const uint32_t channels = converter.channels;
  if (delivered == 0) return;
  // Mono needs no spread, so it is decoded straight into the buffer without a tile.
  if (channels == 1) {
    converter.decode(stored, buffers[0] + at, count);
    return;
  }
  // One channel of several is converted alone, as are frames too wide for a
  // tile's spread.
  if (converter.transpose == nullptr || delivered == 1) {
    for (uint32_t c = 0; c < delivered; ++c) {
      ConvertChannel(converter, stored, count, c, buffers[c] + at);
    }
    return;
  }
  if (converter.direct != nullptr) {
    // Large enough because a non-null transpose means at most eight channels, and delivered does
    // not exceed them.
    float* out[kMaxTransposeChannels];
    for (uint32_t c = 0; c < delivered; ++c) out[c] = buffers[c] + at;
    converter.direct(stored, count, out, delivered);
    return;
  }
  const uint32_t frameBytes = channels * converter.sampleBytes;
  // Whole vectors of frames per tile, so only the last tile has a tail.
  const uint32_t tileFrames = kTileSamples / channels / 8 * 8;
  alignas(32) float tile[kTileSamples];
  float* out[kMaxTransposeChannels];
  for (uint32_t done = 0; done < count;) {
    const uint32_t frames = count - done < tileFrames ? count - done : tileFrames;
    // Decodes every stored channel, even those not delivered, since the samples are interleaved.
    converter.decode(stored + size_t{done} * frameBytes, tile, frames * channels);
    // The spread writes from index 0, so the pointers move on with each tile.
    for (uint32_t c = 0; c < delivered; ++c) out[c] = buffers[c] + at + done;
    converter.transpose(tile, frames, out, delivered);
    done += frames;
  }
}

void ConvertChannel(const FrameConverter& converter, const uint8_t* stored, uint32_t count,
                    uint32_t channel, float* out) {
  const uint32_t frameBytes = converter.channels * converter.sampleBytes;
  // Starts at the channel's first sample and steps by whole frames: channel 1 of 24-bit stereo
  // begins at byte 3 and advances 6.
  converter.pick(stored + size_t{channel} * converter.sampleBytes, count, frameBytes, out);
}
