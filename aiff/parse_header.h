// Interpretation of the FORM header and COMM chunk into an AudioHandler.
#pragma once

#include "audio/audio_handler.h"
#include "entry/result.h"
#include "host/zut_file.h"

#include <cstdint>

// `sampleRate` (a 32-bit float) and `sampleType` (a 32-bit SampleType) may be
// unaligned fields of a host record; they are written with memcpy.
Result ParseHeader(ZUT::File& file, AudioHandler& handler, void* sampleRate, void* sampleType,
                   uint8_t* commImage);

double ExtendedToDouble(const uint8_t* extended);
