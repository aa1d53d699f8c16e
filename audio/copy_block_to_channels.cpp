#include "audio/copy_block_to_channels.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// One strided walk through the block, writing one channel contiguously; the
// stride is a constant for the common channel counts.
template <uint32_t Stride>
void CopyChannel(const float* __restrict source, float* __restrict destination, uint32_t frames) {
  for (uint32_t j = 0; j < frames; ++j) destination[j] = source[size_t{j} * Stride];
}

#if defined(__SSE2__)
// Two channels: the compiler's cost model at -O2 leaves this walk scalar, so
// four frames at a time are picked out of two vector loads by hand. The
// second load reaches one sample past the channel's last, which exists only
// while another frame follows: the last frame is copied alone.
template <>
void CopyChannel<2>(const float* __restrict source, float* __restrict destination, uint32_t frames) {
  uint32_t j = 0;
  for (; j + 4 < frames; j += 4) {
    const __m128 low = _mm_loadu_ps(source + size_t{j} * 2);
    const __m128 high = _mm_loadu_ps(source + size_t{j} * 2 + 4);
    _mm_storeu_ps(destination + j, _mm_shuffle_ps(low, high, _MM_SHUFFLE(2, 0, 2, 0)));
  }
  for (; j < frames; ++j) destination[j] = source[size_t{j} * 2];
}
#endif

void CopyChannel(const float* source, float* destination, uint32_t frames, uint32_t stride) {
  switch (stride) {
    case 1:
      std::memcpy(destination, source, size_t{frames} * sizeof(float));
      return;
    case 2:
      return CopyChannel<2>(source, destination, frames);
    case 4:
      return CopyChannel<4>(source, destination, frames);
    default:
      for (uint32_t j = 0; j < frames; ++j) destination[j] = source[size_t{j} * stride];
  }
}

}  // namespace

int64_t SourceChannelFor(const AudioHandler& handler, uint32_t output) {
  int64_t source = output;
  if (handler.remapChannels) {
    source = output < handler.channelMap.size() ? handler.channelMap[output] : -1;
  }
  return source >= 0 && source < int64_t{handler.sourceChannels} ? source : -1;
}

void CopyBlockToChannels(const AudioHandler& handler, float* const* buffers, int64_t& nextFrame,
                         uint32_t& framesLeft, uint32_t& framesWritten) {
  const uint32_t stride = handler.sourceChannels;
  if (handler.decodedBlock.empty() || stride == 0 || nextFrame < handler.blockStart) return;
  // Frames the block holds, never more than decodedBlock has room for.
  const uint64_t held =
      std::min<uint64_t>(handler.blockFrames, handler.decodedBlock.size() / stride);
  const uint64_t offset = static_cast<uint64_t>(nextFrame) - static_cast<uint64_t>(handler.blockStart);
  if (offset >= held) return;
  const auto take = static_cast<uint32_t>(std::min<uint64_t>(framesLeft, held - offset));

  const float* first = handler.decodedBlock.data() + offset * stride;
  for (uint32_t c = 0; c < handler.outputChannels; ++c) {
    float* destination = buffers[c] + framesWritten;
    const int64_t source = SourceChannelFor(handler, c);
    if (source < 0) {
      std::fill_n(destination, take, 0.0f);
    } else {
      CopyChannel(first + source, destination, take, stride);
    }
  }
  framesLeft -= take;
  nextFrame += take;
  framesWritten += take;
}
