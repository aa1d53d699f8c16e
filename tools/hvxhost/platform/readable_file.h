// A file hvxhost or the plug-in is to read, opened once without blocking and
// checked before anything reads it, so that a device or a pipe named as a
// sound file is refused at once ("not a regular file") instead of holding a
// read up. For as long as this object lives, reach() leads to exactly the
// file that was checked: on Linux its descriptor under /proc/self/fd; on
// Windows its name, which cannot be deleted or renamed over while the handle
// is held. There is no moment between the check and the open in which the
// name could come to mean something else.
// Opened for FileUse::Read, a regular file is also held open to be read
// (Read, handle): what reads it then, the plug-in included, needs no open of
// its own.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

namespace hvxhost {

// The problem of a device, a pipe or a socket.
inline constexpr const char* kNotRegular = "not a regular file";

enum class FileUse { Look, Read };

class ReadableFile {
 public:
  explicit ReadableFile(const std::filesystem::path& path, FileUse use = FileUse::Look);
  ~ReadableFile();
  ReadableFile(const ReadableFile&) = delete;
  ReadableFile& operator=(const ReadableFile&) = delete;

  // Empty for a regular file; else "no such file", "is a directory", "not a
  // regular file" or the system's reason why it cannot be opened.
  const std::string& problem() const { return problem_; }
  bool opened() const { return opened_; }  // a file or folder was opened
  // The system's error when it could not be opened.
  const std::error_code& error() const { return error_; }
  // Where the checked file is opened again; the path itself when it could
  // not be opened.
  const std::filesystem::path& reach() const { return reach_; }
  uint64_t size() const { return size_; }
  // The file's index (inode) asked of the handle held, so that the file is
  // not opened again for it.
  std::optional<uint64_t> index() const;

  // A regular file opened for reading, where FileUse::Read asked for it and
  // the system let it be read. Where not, the file is opened again through
  // reach() to be read, and says then why it cannot be.
  bool readable() const { return reader_ != -1; }
  // Up to `count` bytes at `offset`, fewer at the end of the file or where a
  // read fails; where the file's position is left is no one's affair.
  size_t Read(uint64_t offset, void* bytes, size_t count) const;
  // What reads it, a descriptor or a HANDLE, for a host service to read with
  // (hostsim_lend_file); -1 where it is not readable().
  intptr_t handle() const { return reader_; }

  // How many files were opened so since the program started (a name that
  // leads nowhere is not counted): every look at
  // a file's bytes, the plug-in's and libsndfile's included, goes through
  // here, so a test can hold how often one command opens a file.
  static uint64_t Openings();

 private:
  std::string problem_;
  bool opened_ = false;
  std::error_code error_;
  std::filesystem::path reach_;
  uint64_t size_ = 0;
  intptr_t handle_ = -1;
  intptr_t reader_ = -1;  // handle_ itself, or a second descriptor where handle_ cannot read
  static std::atomic<uint64_t> openings_;
};

}  // namespace hvxhost
