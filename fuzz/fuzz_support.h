// Shared by the fuzz targets: the input split into option bytes and a file,
// a scratch folder for the files, and checks that end the run with a report.
#pragma once

#include "aiff/aiff_layout.h"
#include "host/result.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace fuzz {

// Ends the run so that the fuzzer records the input as a crash.
[[noreturn]] inline void Fail(const char* what, long long a = 0, long long b = 0) {
  std::fprintf(stderr, "fuzz check failed: %s (%lld, %lld)\n", what, a, b);
  std::abort();
}

inline void Check(bool holds, const char* what, long long a = 0, long long b = 0) {
  if (!holds) Fail(what, a, b);
}

// A selector's answer is one of the named results.
inline bool IsNamedResult(int32_t value) { return ResultName(value) != nullptr; }

// An audio request may also pass a file service failure through.
inline bool IsAudioResult(int32_t value) { return value < 0 || IsNamedResult(value); }

// Option bytes taken from the front of the input; 0 once they run out.
class OptionBytes {
 public:
  OptionBytes(const uint8_t* data, size_t size, size_t count)
      : data_(data), count_(size < count ? size : count) {}
  uint8_t Next() { return next_ < count_ ? data_[next_++] : 0; }
  uint8_t At(size_t index) const { return index < count_ ? data_[index] : 0; }
  size_t Used() const { return count_; }

 private:
  const uint8_t* data_;
  size_t count_;
  size_t next_ = 0;
};

// The offset of the first chunk `id` in walk order, reading `count` bytes at
// each chunk start; 0 when the walk ends without it. Offsets are 32-bit and
// wrap; a next chunk at or before the current one ends the walk.
inline uint32_t WalkInMemory(const uint8_t* data, size_t size, uint32_t id, uint32_t count) {
  uint32_t offset = aiff::chunk::kFirst;
  while (uint64_t{offset} + count <= size) {
    const uint8_t* header = data + offset;
    if (aiff::be32(header) == id) return offset;
    const uint32_t ckSize = aiff::be32(header + aiff::chunk::kCkSize);
    const auto next =
        static_cast<uint32_t>(offset + aiff::chunk::kHeaderSize + uint64_t{ckSize} + (ckSize & 1u));
    if (next <= offset) return 0;
    offset = next;
  }
  return 0;
}

// A file of this process for an input, in memory where possible. The
// targets remove their files after each input: the fuzzer ends its processes
// without running their destructors.
inline std::filesystem::path ScratchFile(const std::string& name) {
  static const std::filesystem::path base = [] {
    std::error_code error;
    const std::filesystem::path shm = "/dev/shm";
    return std::filesystem::is_directory(shm, error) ? shm : std::filesystem::temp_directory_path();
  }();
  return base / ("dz-fuzz-" + std::to_string(static_cast<long long>(::getpid())) + "-" + name);
}

inline void WriteBytes(const std::filesystem::path& path, const uint8_t* data, size_t size) {
  std::FILE* out = std::fopen(path.c_str(), "wb");
  Check(out != nullptr, "cannot create a scratch file");
  const bool written = size == 0 || std::fwrite(data, 1, size, out) == size;
  Check(std::fclose(out) == 0 && written, "cannot write a scratch file");
}

inline std::vector<uint8_t> ReadBytes(const std::filesystem::path& path) {
  std::vector<uint8_t> bytes;
  std::FILE* in = std::fopen(path.c_str(), "rb");
  if (in == nullptr) return bytes;
  uint8_t buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0)
    bytes.insert(bytes.end(), buffer, buffer + n);
  std::fclose(in);
  return bytes;
}

}  // namespace fuzz
