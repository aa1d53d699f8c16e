#include "audio/copy_block_to_channels.h"
#include "audio/load_block.h"
#include "audio/sample_decode.h"
#include "entry/handlers.h"
#include "plugin/importer_private_data.h"

#include <algorithm>

namespace {

// Whether header interpretation completed (it sizes rawBlock only then),
// found the sample data, and chose a decoder of the stored width: a file
// reported as Other has none, and 16-bit values read from wider samples would
// be wrong data.
bool Readable(const AudioHandler& handler) {
  return handler.rawBlock.size() == kBlockBytes && handler.sourceChannels != 0 &&
         handler.dataOffset >= 0 && handler.totalFrames >= 0 &&
         DecoderFor(handler.sampleType).sizeInBytes == handler.bytesPerSample;
}

}  // namespace

Result ImportAudio(void*, intptr_t, void* record) {
  auto* privateData =
      static_cast<ImporterPrivateData*>(ImportAudioRecord::privateData::Get(record));
  if (privateData == nullptr || privateData->handler == nullptr)
    return Result::AudioRequestRejected;
  AudioHandler& handler = *privateData->handler;
  if (!Readable(handler)) return Result::AudioRequestRejected;

  // A negative start continues where the last request ended; before any
  // delivery that is the first frame.
  const int64_t startFrame = ImportAudioRecord::startFrame::Get(record);
  int64_t frame = startFrame >= 0 ? startFrame : std::max<int64_t>(handler.position, 0);
  if (frame > handler.totalFrames) return Result::AudioRequestRejected;

  const uint32_t frameCount = ImportAudioRecord::frameCount::Get(record);
  const int64_t framesToEnd = handler.totalFrames - frame;
  const bool reachesEnd = int64_t{frameCount} >= framesToEnd;
  uint32_t framesLeft = reachesEnd ? static_cast<uint32_t>(framesToEnd) : frameCount;

  float* const* buffers = ImportAudioRecord::channelBuffers::Get(record);
  uint32_t framesWritten = 0;
  while (framesLeft != 0) {
    CopyBlockToChannels(handler, buffers, frame, framesLeft, framesWritten);
    if (framesLeft == 0) break;
    const int32_t loaded = LoadBlock(handler, frame, privateData);
    if (loaded != 0) return ToResult(loaded);
  }

  if (reachesEnd && framesWritten < frameCount) {
    for (uint32_t c = 0; c < handler.outputChannels; ++c) {
      std::fill(buffers[c] + framesWritten, buffers[c] + frameCount, 0.0f);
    }
  }
  handler.position = frame;
  return Result::NoError;
}
