// Fault injection and operation counting shared by the platform file services.
#pragma once

#include <cstdint>

namespace hostsim {

// What an operation may do, decided when it is counted.
struct Admission {
  int32_t failure;  // negative: report this instead of doing the operation; 0: go ahead
  uint32_t bytes;   // the bytes a read or write may move, at most its count
};

// Counts one operation of `op` that asks to move `count` bytes and decides
// by the operation's own numbers, which no other operation gets, so each
// rule hits exactly the operations it names however many threads call.
Admission CountOperation(int op, uint32_t count = 0);

void FileConstructed();
void FileDestroyed();

}  // namespace hostsim
