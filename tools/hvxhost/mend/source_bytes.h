// The bytes a mend reads and writes: a piece at a time, so that no file is
// held whole, and every short read a failure with its figures.
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>
#include <vector>

namespace hvxhost {

using Bytes = std::vector<uint8_t>;

// Sound data is converted a piece at a time, so no file is held whole.
inline constexpr uint64_t kPieceBytes = 1 << 20;

// Exactly `count` bytes at `offset`; a Failure where the file has fewer.
Bytes ReadBytes(std::istream& in, uint64_t offset, uint64_t count);
// Whether `count` bytes of `a` at `aStart` equal those of `b` at `bStart`.
bool SameBytes(std::istream& a, uint64_t aStart, std::istream& b, uint64_t bStart, uint64_t count);
void Write(std::ostream& out, const Bytes& bytes);
// `count` bytes from `in` at `offset` onto `out`, a piece at a time.
void CopyBytes(std::istream& in, uint64_t offset, uint64_t count, std::ostream& out);

}  // namespace hvxhost
