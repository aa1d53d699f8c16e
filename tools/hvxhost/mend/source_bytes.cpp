/*
 * Reads, compares and copies stream bytes by absolute offset. ReadBytes is the one place that
 * seeks and checks the count; SameBytes and CopyBytes go through it piece by piece, so a range
 * past the end throws there too.
 */
#include "tools/hvxhost/mend/source_bytes.h"

#include "tools/hvxhost/cli/errors.h"

#include <algorithm>
#include <string>

namespace hvxhost {

Bytes ReadBytes(std::istream& in, uint64_t offset, uint64_t count) {
  Bytes bytes(static_cast<size_t>(count));
  // A short read before this one leaves failbit set, and seekg would then not move.
  in.clear();
  in.seekg(static_cast<std::streamoff>(offset));
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(count));
  if (in.gcount() != static_cast<std::streamsize>(count)) {
    throw Failure("cannot read " + std::to_string(count) + " bytes at " + std::to_string(offset));
  }
  return bytes;
}

bool SameBytes(std::istream& a, uint64_t aStart, std::istream& b, uint64_t bStart, uint64_t count) {
  // A count of 2.5 MiB takes pieces of 1, 1 and 0.5 MiB; a count of zero reads nothing and is
  // equal.
  for (uint64_t at = 0; at < count; at += kPieceBytes) {
    const uint64_t piece = std::min(kPieceBytes, count - at);
    if (ReadBytes(a, aStart + at, piece) != ReadBytes(b, bStart + at, piece)) return false;
  }
  return true;
}

void Write(std::ostream& out, const Bytes& bytes) {
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

void CopyBytes(std::istream& in, uint64_t offset, uint64_t count, std::ostream& out) {
  for (uint64_t at = 0; at < count; at += kPieceBytes) {
    Write(out, ReadBytes(in, offset + at, std::min(kPieceBytes, count - at)));
  }
}

}  // namespace hvxhost
