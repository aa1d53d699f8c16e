#include "audio/copy_block_to_channels.h"

#include "audio/channel_copy.h"

#include <algorithm>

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
  const uint64_t offset =
      static_cast<uint64_t>(nextFrame) - static_cast<uint64_t>(handler.blockStart);
  if (offset >= held) return;
  const auto take = static_cast<uint32_t>(std::min<uint64_t>(framesLeft, held - offset));

  const float* first = handler.decodedBlock.data() + offset * stride;
  const ChannelCopyFn copy = ChannelCopierFor(stride);
  for (uint32_t c = 0; c < handler.outputChannels; ++c) {
    float* destination = buffers[c] + framesWritten;
    const int64_t source = SourceChannelFor(handler, c);
    if (source < 0) {
      std::fill_n(destination, take, 0.0f);
    } else {
      copy(first, stride, static_cast<uint32_t>(source), destination, take);
    }
  }
  framesLeft -= take;
  nextFrame += take;
  framesWritten += take;
}
