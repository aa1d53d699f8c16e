// Reads of the header and of the trim's copy, which must not mistake a read
// cut short for the end of the file.
#pragma once

#include "host/zut_file.h"

#include <algorithm>
#include <cstdint>

namespace aiff {

// Reads `count` bytes at the file's position into `buffer`. The file service
// ends a read early only at the end of the file, so a read that delivers
// fewer bytes is continued, and the end is where a continuing read delivers
// nothing; a first read that delivers nothing is tried once more before it
// is taken for the end. `delivered` receives the bytes read; the result is 0
// or the failure of a read.
inline int32_t ReadFully(ZUT::File& file, uint8_t* buffer, uint32_t count, uint32_t& delivered) {
  delivered = 0;
  for (int reads = 0; delivered < count; ++reads) {
    uint32_t got = 0;
    const int32_t read = file.Read(buffer + delivered, count - delivered, got);
    if (read < 0) return read;
    if (got == 0 && reads > 0) break;
    delivered += std::min(got, count - delivered);
  }
  return 0;
}

}  // namespace aiff
