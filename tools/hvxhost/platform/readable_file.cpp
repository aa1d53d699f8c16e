/*
 * Defines the process-wide count of opened files, kept atomically.
 */
#include "tools/hvxhost/platform/readable_file.h"

namespace hvxhost {

std::atomic<uint64_t> ReadableFile::openings_{0};

uint64_t ReadableFile::Openings() { return openings_.load(); }

}  // namespace hvxhost
