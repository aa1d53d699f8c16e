// A file's bytes as a stream, read through the open that checked it, so that
// whatever reads it as a stream opens it no more.
#pragma once

#include "tools/hvxhost/platform/readable_file.h"

#include <cstdint>
#include <istream>
#include <streambuf>

namespace hvxhost {

class FileStreamBuffer : public std::streambuf {
 public:
  // `file` is readable() and lives as long as this object.
  explicit FileStreamBuffer(const ReadableFile& file) : file_(file) {}

 protected:
  int_type underflow() override;
  pos_type seekoff(off_type offset, std::ios_base::seekdir from,
                   std::ios_base::openmode which) override;
  pos_type seekpos(pos_type position, std::ios_base::openmode) override;

 private:
  const ReadableFile& file_;
  uint64_t start_ = 0;  // where the block begins in the file
  char block_[8192];
};

class FileStream : public std::istream {
 public:
  explicit FileStream(const ReadableFile& file) : std::istream(nullptr), buffer_(file) {
    rdbuf(&buffer_);
  }

 private:
  FileStreamBuffer buffer_;
};

}  // namespace hvxhost
