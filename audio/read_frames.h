// The handler's readFrames as GetFileInfo binds it: whole frames read
// through the open file.
#pragma once

#include "audio/audio_handler.h"
#include "host/zut_file.h"

#include <cstdint>

// ReadFramesFromFile on the open file; -1 after the file was closed.
int32_t ReadFramesCallback(ZUT::File* file, const AudioHandler& handler, int64_t startFrame,
                           uint32_t framesWanted, uint8_t* destination, uint32_t& framesDelivered);

// One seek and one read of whole frames, a read cut short before the frame
// count's last frame continued; -1 when the seek fails, a read's own failure
// unchanged.
int32_t ReadFramesFromFile(ZUT::File& file, const AudioHandler& handler, int64_t startFrame,
                           uint32_t framesWanted, uint8_t* destination, uint32_t& framesDelivered);
