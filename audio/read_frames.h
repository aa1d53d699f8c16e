// The handler's readFrames as GetFileInfo binds it: whole frames read
// through the open file. Defined here, so that a block load calls it
// straight and a request's read passes through no more calls than it needs.
#pragma once

#include "audio/audio_handler.h"
#include "host/compiler.h"
#include "host/result.h"
#include "host/zut_file.h"

#include <algorithm>
#include <cstdint>
#include <limits>

// One seek and one read of whole frames, a read cut short before the frame
// count's last frame continued; -1 when the seek fails, a read's own failure
// unchanged.
DZ_ALWAYS_INLINE int32_t ReadFramesFromFile(ZUT::File& file, const AudioHandler& handler,
                                            int64_t startFrame, uint32_t framesWanted,
                                            uint8_t* destination, uint32_t& framesDelivered) {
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
  const auto wanted = static_cast<uint32_t>(byteCount);
  uint32_t bytesRead = 0;
  const int32_t read = file.Read(destination, wanted, bytesRead);
  if (read < 0) return read;
  bytesRead = std::min(bytesRead, wanted);
  // The file service may end a read early before the end of the file: while
  // the frames of the frame count are not all there, the rest of the block
  // is read on. A read that delivers nothing is the end of the file. Past
  // the frame count a short read is the end as expected, and is not
  // continued.
  const int64_t framesInCount =
      std::clamp<int64_t>(handler.totalFrames - startFrame, 0, framesWanted);
  const uint64_t needed = static_cast<uint64_t>(framesInCount) * frameBytes;
  for (uint32_t got = bytesRead; got != 0 && bytesRead < needed;) {
    const int32_t more = file.Read(destination + bytesRead, wanted - bytesRead, got);
    if (more < 0) return more;
    bytesRead += std::min(got, wanted - bytesRead);
  }
  // An incomplete last frame is not delivered.
  framesDelivered =
      bytesRead == wanted ? framesWanted : static_cast<uint32_t>(bytesRead / frameBytes);
  return 0;
}

// ReadFramesFromFile on the open file; -1 after the file was closed.
DZ_ALWAYS_INLINE int32_t ReadFramesCallback(ZUT::File* file, const AudioHandler& handler,
                                            int64_t startFrame, uint32_t framesWanted,
                                            uint8_t* destination, uint32_t& framesDelivered) {
  framesDelivered = 0;
  // After CloseFile there is nothing to seek in.
  if (file == nullptr) return ToInt(Result::SeekFailed);
  return ReadFramesFromFile(*file, handler, startFrame, framesWanted, destination, framesDelivered);
}
