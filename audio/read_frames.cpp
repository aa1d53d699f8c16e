#include "audio/read_frames.h"

#include "host/compiler.h"
#include "host/result.h"

#include <algorithm>
#include <limits>

int32_t ReadFramesCallback(ZUT::File* file, const AudioHandler& handler, int64_t startFrame,
                           uint32_t framesWanted, uint8_t* destination, uint32_t& framesDelivered) {
  framesDelivered = 0;
  // After CloseFile there is nothing to seek in.
  if (file == nullptr) return ToInt(Result::SeekFailed);
  return ReadFramesFromFile(*file, handler, startFrame, framesWanted, destination,
                            framesDelivered);
}

int32_t ReadFramesFromFile(ZUT::File& file, const AudioHandler& handler, int64_t startFrame,
                           uint32_t framesWanted, uint8_t* destination, uint32_t& framesDelivered) {
  framesDelivered = 0;
  const uint64_t frameBytes = uint64_t{handler.bytesPerSample} * handler.sourceChannels;
  // No whole frame fits: nothing to read (a frame larger than a block).
  if (frameBytes == 0 || framesWanted == 0) return 0;
  // A target or a size the file service cannot take fails like a seek.
  uint64_t byteCount = 0;
  int64_t target = 0;
  if (compiler::MulOverflows(frameBytes, uint64_t{framesWanted}, byteCount) ||
      byteCount > std::numeric_limits<uint32_t>::max() ||
      compiler::MulOverflows(static_cast<int64_t>(frameBytes), startFrame, target) ||
      compiler::AddOverflows(target, int64_t{handler.dataOffset}, target)) {
    return ToInt(Result::SeekFailed);
  }
  if (file.SetFilePointer(target, ZUT::FilePointerMoveMethod::Begin) < 0) {
    return ToInt(Result::SeekFailed);
  }
  uint32_t bytesRead = 0;
  const int32_t read = file.Read(destination, static_cast<uint32_t>(byteCount), bytesRead);
  if (read < 0) return read;
  // An incomplete last frame is not delivered.
  framesDelivered = static_cast<uint32_t>(std::min<uint64_t>(bytesRead, byteCount) / frameBytes);
  return 0;
}
