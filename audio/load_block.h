// Reading and decoding one block of whole frames.
#pragma once

#include "audio/audio_handler.h"
#include "host/zut_file.h"

#include <cstdint>

// Loads and decodes the block that begins at `startFrame` from `file` (null
// once the file was closed), which is handed on to the handler's readFrames.
// Answers 0, readFrames' own failure unchanged, or NoFramesRead.
int32_t LoadBlock(AudioHandler& handler, int64_t startFrame, ZUT::File* file);

// Empties decodedBlock and refills it with blockSamples zeros.
void PrepareDecodedBlock(AudioHandler& handler);
