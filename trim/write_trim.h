// A new AIFF file holding a range of frames of an existing one.
#pragma once

#include "host/result.h"

#include <cstdint>

// Writes frames [startFrame, startFrame + frameCount) of the file at
// `sourcePath` into a new file at `destinationPath`, both NUL-terminated host
// UTF-16 paths (null: none). NoError, SourceOpenFailed, WriteFailed,
// SourceHeaderUnreadable or OutOfMemory; nothing is thrown. The new file
// holds what an import of the range delivers; after any failure once the
// destination was created, no file is left at its path.
Result WriteTrim(const char16_t* sourcePath, const char16_t* destinationPath, uint32_t startFrame,
                 uint32_t frameCount);
