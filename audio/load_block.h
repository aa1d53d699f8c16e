// Reading and decoding one block of whole frames.
#pragma once

#include "audio/audio_handler.h"
#include "entry/result.h"
#include "host/zut_file.h"

#include <cstdint>

// Loads and decodes the block that begins at `startFrame`; `context` is the
// file's ImporterPrivateData, handed on to the handler's readFrames. Answers
// 0, readFrames' own failure unchanged, or NoFramesRead.
int32_t LoadBlock(AudioHandler& handler, int64_t startFrame, void* context);

// Empties decodedBlock and refills it with blockSamples zeros.
void PrepareDecodedBlock(AudioHandler& handler);

// The readFrames bound by GetFileInfo: reads through the private data's file.
int32_t ReadFramesCallback(void* context, AudioHandler& handler, int64_t startFrame,
                           uint32_t framesWanted, uint8_t* destination, uint32_t& framesDelivered);

// One seek and one read of whole frames; -1 when the seek fails, the read's
// own failure unchanged.
int32_t ReadFramesFromFile(ZUT::File& file, const AudioHandler& handler, int64_t startFrame,
                           uint32_t framesWanted, uint8_t* destination, uint32_t& framesDelivered);
