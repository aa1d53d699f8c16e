// Reading one block of whole stored frames.
#pragma once

#include "audio/audio_handler.h"
#include "host/zut_file.h"

#include <cstdint>

// `framesNeeded` of a sequential read: a full block.
inline constexpr uint32_t kFullBlock = 0xFFFFFFFFu;

// Stored bytes a load for a request near the current block reads are
// rounded up to a multiple of this, so that the requests of a host that
// scrubs, each a little before or after the last, may find their frames in
// the block. Below it the seek and the read are nearly all the cost of a
// load.
inline constexpr uint32_t kReadGranule = 1024;

// Reads the block that begins at `startFrame` from `file` (null once the file
// was closed), which is handed on to the handler's readFrames, into rawBlock
// with one seek and one read (continued if cut short before the frame
// count's last frame): the `framesNeeded` frames a request still lacks,
// rounded up to `granule` bytes of whole frames (1: exactly those frames),
// never more than a full block. Answers 0, readFrames' own failure
// unchanged, or NoFramesRead.
int32_t LoadBlock(AudioHandler& handler, int64_t startFrame, ZUT::File* file,
                  uint32_t framesNeeded = kFullBlock, uint32_t granule = kReadGranule);
