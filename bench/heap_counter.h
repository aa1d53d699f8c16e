// Counts the heap this process takes through operator new, the plug-in's
// included: the plug-in resolves operator new to the definition here.
#pragma once

#include <cstdint>

namespace bench {

// Bytes held through operator new right now, and allocations made so far.
int64_t HeapBytesInUse();
int64_t HeapAllocations();

// The most bytes held at once since the scope began, above what was held
// when it began.
class HeapPeakScope {
 public:
  HeapPeakScope();
  int64_t PeakAboveStart() const;
  int64_t Allocations() const;

 private:
  int64_t startBytes_;
  int64_t startAllocations_;
};

}  // namespace bench
