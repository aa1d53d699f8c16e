// A file's bytes read by offset, as the survey takes them: the walks'
// source, and the reads of chunk data. Reads never pass the length the file
// had when it was looked at.
#pragma once

#include <algorithm>
#include <cstdint>
#include <istream>
#include <vector>

namespace hvxhost {

class ByteSource {
 public:
  ByteSource(std::istream& in, uint64_t size) : in_(in), size_(size) {}
  uint64_t size() const { return size_; }

  // Up to `count` bytes at `offset` into `bytes`; fewer at the end of the
  // file. Answers how many it read.
  uint32_t Read(uint64_t offset, uint8_t* bytes, uint32_t count) {
    if (offset >= size_) return 0;
    const auto wanted = static_cast<std::streamsize>(std::min<uint64_t>(count, size_ - offset));
    in_.clear();
    in_.seekg(static_cast<std::streamoff>(offset));
    in_.read(reinterpret_cast<char*>(bytes), wanted);
    return static_cast<uint32_t>(std::max<std::streamsize>(in_.gcount(), 0));
  }

  // The same as a vector of the bytes read.
  std::vector<uint8_t> At(uint64_t offset, size_t count) {
    std::vector<uint8_t> bytes(
        static_cast<size_t>(std::min<uint64_t>(count, offset < size_ ? size_ - offset : 0)));
    bytes.resize(Read(offset, bytes.data(), static_cast<uint32_t>(bytes.size())));
    return bytes;
  }

  // As the chunk walk reads: a read that ends early is the end of the file,
  // never a failure.
  int32_t operator()(uint32_t offset, uint8_t* bytes, uint32_t count, uint32_t& delivered) {
    delivered = Read(offset, bytes, count);
    return 0;
  }

 private:
  std::istream& in_;
  uint64_t size_;
};

}  // namespace hvxhost
