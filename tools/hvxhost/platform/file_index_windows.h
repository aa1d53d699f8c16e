// A file's index asked of a handle open to it, with the system's own query:
// the Win32 ones ask for the volume's serial number too, which under Wine is
// a round trip to the mount manager.
#pragma once

#include <cstdint>
#include <optional>

namespace hvxhost {

std::optional<uint64_t> FileIndexOfHandle(void* handle);

}  // namespace hvxhost
