// Interpretation of the FORM header and COMM chunk into an AudioHandler.
#pragma once

#include "audio/audio_handler.h"
#include "host/sample_type.h"
#include "host/result.h"
#include "host/zut_file.h"

#include <optional>

// What the header tells the host, each once it is known: a failure can come
// after the rate was taken.
struct HeaderReport {
  std::optional<float> sampleRate;
  std::optional<SampleType> sampleType;
};

// Fills `handler` from the file's header; NoError, FileUnreadable or
// UnsupportedCompression. A file with frames but no sound data, or whose
// search for it failed, is FileUnreadable, and its handler loads no block.
Result ParseHeader(ZUT::File& file, AudioHandler& handler, HeaderReport& report);
