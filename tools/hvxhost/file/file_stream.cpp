/*
 * Feeds a std::istream from one block of the file, where start_ plus the place in the block is the
 * stream's position. A seek reads nothing: it empties the block and sets start_, and the next
 * underflow reads from there.
 */
#include "tools/hvxhost/file/file_stream.h"

namespace hvxhost {

FileStreamBuffer::int_type FileStreamBuffer::underflow() {
  if (gptr() == egptr()) {
    // Steps over the spent block; after a seek the block is empty and this adds 0.
    start_ += static_cast<uint64_t>(egptr() - eback());
    setg(block_, block_, block_ + file_.Read(start_, block_, sizeof block_));
  }
  return gptr() == egptr() ? traits_type::eof() : traits_type::to_int_type(*gptr());
}

FileStreamBuffer::pos_type FileStreamBuffer::seekoff(off_type offset, std::ios_base::seekdir from,
                                                     std::ios_base::openmode which) {
  const auto here = static_cast<off_type>(start_) + (gptr() - eback());
  if (from == std::ios_base::cur) offset += here;
  // Seeking from the end is refused, as is a place before the start.
  if (from == std::ios_base::end || offset < 0) return pos_type(off_type(-1));
  return seekpos(pos_type(offset), which);
}

FileStreamBuffer::pos_type FileStreamBuffer::seekpos(pos_type position, std::ios_base::openmode) {
  start_ = static_cast<uint64_t>(off_type(position));
  setg(block_, block_, block_);
  return position;
}

}  // namespace hvxhost
