#include "audio/audio_handler.h"

#include <algorithm>

void AudioHandler::SetChannels(uint32_t source, uint32_t requested) {
  sourceChannels = source;
  outputChannels = std::min(requested, maxOutputChannels);
  channelMap.resize(outputChannels);
  remapChannels = false;
  const uint32_t mapped = std::min(sourceChannels, outputChannels);
  for (uint32_t i = 0; i < outputChannels; ++i) {
    channelMap[i] = i < mapped ? static_cast<int32_t>(i) : -1;
  }
}

void AudioHandler::SetUpBlocks(const aiff::CommChunk& comm) {
  rawBlock.resize(kBlockBytes);
  // No block yet (blockLoaded is false), whatever blockStart says.
  blockStart = 2147483647;
  position = -1;
  // A frame is 1 to 2^27 bytes: the division is defined, and a frame larger
  // than a block leaves a block of no frames.
  blockFrames = kBlockBytes / comm.frameBytes;
  blockSamples = blockFrames * sourceChannels;
  fullBlockFrames = blockFrames;
  converter = ConverterFor(sampleType, sourceChannels);
  if (converter.sampleBytes != bytesPerSample) converter = {};
  headerRead = true;
}

void AudioHandler::SelectSingleChannel(int32_t index) {
  outputChannels = 1;
  channelMap.assign(1, index);
  remapChannels = true;
}
