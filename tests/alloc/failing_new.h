// The program's replacement operator new: keeps a count of live allocations,
// and counts those made while armed, throwing (or answering null) at the nth;
// notes the largest, and can fence each one in.
#pragma once

#include <cstdint>

namespace failing_new {

// Restarts the count of armed allocations; the nth of them fails (0: none).
void Start(uint64_t failAt);
// Allocations count only while armed.
void Arm();
void Disarm();
// Armed allocations since Start, the failed one included, and whether it was reached.
uint64_t Counted();
bool Failed();
// Whether the failed allocation was the host stand-in's (a frame of hostsim
// on its stack), not the plug-in's; always false where that cannot be told.
bool FailedInStandIn();
// Allocations not yet freed, over the whole program.
int64_t Live();
// The largest armed allocation asked for since Start. One of more than 1 GiB,
// which no file's sizes may cause, is refused as if memory ran out.
uint64_t Largest();
// With fences on, every armed allocation ends where a page that cannot be
// touched begins, so that a read or write past its end faults at once.
void Fence(bool on);

}  // namespace failing_new
