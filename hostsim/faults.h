// Fault injection and operation counting shared by the platform file services.
#pragma once

#include <cstdint>

namespace hostsim {

// Counts one operation of `op`; answers the failure to report instead of
// doing it (negative), or 0 to go ahead.
int32_t CountOperation(int op);

// The bytes a read of `count` may deliver, after any injected short read.
uint32_t ReadAllowance(uint32_t count);

void FileConstructed();
void FileDestroyed();

}  // namespace hostsim
