// Delivery of a range of frames into the host's channel buffers.
#pragma once

#include "audio/audio_handler.h"
#include "host/result.h"
#include "host/zut_file.h"

#include <cstdint>

// How the host reads: a request anywhere, or sequentially.
enum class Access { Request, Sequential };

// Fills `buffers` (one per output channel, `frameCount` floats each) with the
// frames from `startFrame` on, negative meaning: where the last delivery
// ended. Frames past the end are silent; blocks are loaded from `file` (null
// once it was closed) as needed. The handler's position ends after the last
// frame delivered. AudioRequestRejected for a handler whose header was not
// read whole or a start past the end; a failed load's answer unchanged.
// Sequential access, and a request that goes on where the last one ended,
// read full blocks; any other request reads only the frames it needs,
// rounded up to the read granule near the current block.
Result DeliverFrames(AudioHandler& handler, ZUT::File* file, int64_t startFrame,
                     uint32_t frameCount, float* const* buffers, Access access) noexcept;
