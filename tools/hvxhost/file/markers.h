// The markers of a MARK chunk's data, walked by one rule for info, the
// header warnings and mend: a count, then each marker's id, frame position
// and name, a Pascal string padded to an even length.
#pragma once

#include "aiff/big_endian.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace hvxhost {

namespace mark {
constexpr size_t kCount = 0;     // u16
constexpr size_t kFirst = 2;     // the first marker
constexpr size_t kId = 0;        // i16, from a marker's start
constexpr size_t kPosition = 2;  // u32
constexpr size_t kName = 6;      // its count byte, then the text
}  // namespace mark

// MARK chunks of real files hold a few hundred markers at most: no more of
// one is read, and markers beyond it are not walked.
inline constexpr uint32_t kMaxMarkBytes = 65536;

// One marker as the data holds it: where it starts in the data, and its
// name cut to the bytes the data has.
struct StoredMarker {
  size_t at = 0;
  int16_t id = 0;
  uint32_t position = 0;
  std::string_view name;
};

struct MarkerCount {
  unsigned visited = 0;
  unsigned announced = 0;
};

// Visits, in order, every marker whose fields and name count lie within the
// `size` bytes of `data`; answers how many it visited of those announced.
template <typename Visit>
MarkerCount ForEachMarker(const uint8_t* data, size_t size, Visit&& visit) {
  MarkerCount count;
  if (size < mark::kFirst) return count;
  count.announced = aiff::be16(data + mark::kCount);
  size_t at = mark::kFirst;
  for (; count.visited < count.announced && at + mark::kName + 1 <= size; ++count.visited) {
    const uint8_t* p = data + at;
    const size_t length = p[mark::kName];
    visit(StoredMarker{at,
                       static_cast<int16_t>(aiff::be16(p + mark::kId)),
                       aiff::be32(p + mark::kPosition),
                       {reinterpret_cast<const char*>(p + mark::kName + 1),
                        std::min(length, size - at - mark::kName - 1)}});
    // The count byte and the text together take an even number of bytes.
    at += mark::kName + ((1 + length + 1) & ~size_t{1});
  }
  return count;
}

}  // namespace hvxhost
