/*
 * Delivers stored frames of the loaded block as floats, one buffer per output channel. A call
 * covers at most what is left of that block and moves the caller's counters on, so the caller can
 * load the next block and call again until no frames are left.
 */
#include "audio/copy_block_to_channels.h"

#include <algorithm>

namespace {

// Output channels 0 to n - 1 that take stored channels 0 to n - 1: they are
// converted together, the others one by one.
uint32_t LeadingInOrder(const AudioHandler& handler) {
  // Counting stops at the first mismatch: a map of 0, 1, 5, 3 over six stored channels gives 2,
  // although output 3 matches again.
  uint32_t n = 0;
  while (n < handler.outputChannels && SourceChannelFor(handler, n) == n) ++n;
  return n;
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
  const uint64_t frameBytes = uint64_t{handler.bytesPerSample} * handler.sourceChannels;
  if (frameBytes == 0 || !BlockHolds(handler, nextFrame)) return;
  const uint64_t held = std::min(handler.blockFrames, handler.fullBlockFrames);
  // BlockHolds has ensured that nextFrame is not before blockStart and that offset is below held,
  // so neither subtraction wraps.
  const uint64_t offset =
      static_cast<uint64_t>(nextFrame) - static_cast<uint64_t>(handler.blockStart);
  // With 1024 frames held, offset 1000 and 100 frames left, take is 24.
  const auto take = static_cast<uint32_t>(std::min<uint64_t>(framesLeft, held - offset));

  const uint8_t* first = handler.rawBlock.data() + offset * frameBytes;
  // Without a converter (a type of another width) every channel is silent.
  const Converter& converter = handler.converter;
  const bool converts = static_cast<bool>(converter);
  const uint32_t inOrder = converts ? LeadingInOrder(handler) : 0;
  if (inOrder != 0) ConvertFrames(converter, first, take, buffers, framesWritten, inOrder);
  for (uint32_t c = inOrder; c < handler.outputChannels; ++c) {
    float* destination = buffers[c] + framesWritten;
    const int64_t source = converts ? SourceChannelFor(handler, c) : -1;
    if (source < 0) {
      std::fill_n(destination, take, 0.0f);
    } else {
      ConvertChannel(converter, first, take, static_cast<uint32_t>(source), destination);
    }
  }
  // Advanced only after the last channel, since all channels write from the same framesWritten.
  framesLeft -= take;
  nextFrame += take;
  framesWritten += take;
}
