#include "audio/load_block.h"

#include "audio/sample_decode.h"
#include "host/result.h"

#include <algorithm>

namespace {

// Reads the block at `startFrame` and converts its frames into decodedBlock;
// `converted` receives the samples written there.
int32_t ReadAndDecode(AudioHandler& handler, int64_t startFrame, ZUT::File* file,
                      uint32_t& converted) {
  converted = 0;
  const uint64_t frameBytes = uint64_t{handler.bytesPerSample} * handler.sourceChannels;
  if (frameBytes == 0) return ToInt(Result::NoFramesRead);
  if (handler.readFrames == nullptr) return ToInt(Result::SeekFailed);

  // Never more frames than rawBlock holds, whatever the geometry says.
  const auto framesWanted = static_cast<uint32_t>(std::min<uint64_t>(
      handler.blockSamples / handler.sourceChannels, handler.rawBlock.size() / frameBytes));
  uint32_t delivered = 0;
  const int32_t result = handler.readFrames(file, handler, startFrame, framesWanted,
                                            handler.rawBlock.data(), delivered);
  if (result != 0) return result;
  handler.blockFrames = std::min(delivered, framesWanted);
  if (handler.blockFrames == 0) return ToInt(Result::NoFramesRead);

  // The decoder reads bytesPerSample-wide samples only; a type of another
  // width converts nothing and the block holds zeros.
  const SampleDecoder decoder = DecoderFor(handler.sampleType);
  if (decoder.decode != nullptr && decoder.sizeInBytes == handler.bytesPerSample) {
    converted = handler.blockFrames * handler.sourceChannels;
    decoder.decode(handler.rawBlock.data(), handler.decodedBlock.data(), converted);
  }
  return ToInt(Result::NoError);
}

}  // namespace

void PrepareDecodedBlock(AudioHandler& handler) {
  handler.ClearDecodedBlock();
  handler.decodedBlock.resize(handler.blockSamples, 0.0f);
}

int32_t LoadBlock(AudioHandler& handler, int64_t startFrame, ZUT::File* file) {
  handler.blockStart = startFrame;
  // The block is empty until the read says otherwise, whatever the reader
  // leaves unwritten.
  handler.blockFrames = 0;
  // Sized once; after that only the samples no frame lands on are zeroed,
  // rather than the whole block before every read.
  if (handler.decodedBlock.size() != handler.blockSamples) PrepareDecodedBlock(handler);
  uint32_t converted = 0;
  const int32_t result = ReadAndDecode(handler, startFrame, file, converted);
  std::fill(handler.decodedBlock.begin() + converted, handler.decodedBlock.end(), 0.0f);
  return result;
}
