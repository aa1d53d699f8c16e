/*
 * Decides in the OutputFile constructor how a destination is to be written, then carries the bytes
 * there. A caller uses either Stream or WriterPath and calls Commit last. For a file that is made
 * or replaced, both work on a registered temporary file beside the target, which Commit puts in
 * place; if Commit is not reached or throws, the destructor removes it and the target stays as it
 * was. FileBuffer links the C++ stream to a C one and keeps the first error for the message.
 */
#include "tools/hvxhost/output/output_file.h"

#include "tools/hvxhost/output/replace_file.h"
#include "tools/hvxhost/output/temp_cleanup.h"
#include "tools/hvxhost/output/temporary_name.h"
#include "tools/hvxhost/platform/console.h"
#include "tools/hvxhost/platform/readable_file.h"
#include "tools/hvxhost/platform/write_problem.h"
#include "tools/hvxhost/cli/errors.h"
#include "tools/hvxhost/text/path_text.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <random>
#include <system_error>

#ifdef _WIN32
#  include "tools/hvxhost/platform/long_path_windows.h"
#else
#  include <unistd.h>
#endif

namespace hvxhost {

namespace {

namespace fs = std::filesystem;

constexpr int kMaxLinks = 40;

fs::path FollowLinks(const fs::path& path) {
  fs::path target = path;
  std::error_code error;
  // symlink_status looks at the link itself. A path that does not exist is no link, so it ends the
  // loop and is returned as a new file's name.
  for (int hops = 0; fs::is_symlink(fs::symlink_status(target, error)); ++hops) {
    // Forty links are followed and a forty-first is refused, which also ends a circle of links.
    if (hops == kMaxLinks) throw Failure(ShowPath(path) + ": too many levels of symbolic links");
    const fs::path link = fs::read_symlink(target, error);
    if (error) throw Failure(ShowPath(path) + ": " + error.message());
    // A relative link counts from the folder it lies in, not from the working directory: out/a
    // pointing to b gives out/b.
    target = link.is_absolute() ? link : target.parent_path() / link;
  }
  return target;
}

bool ReadOnly(const fs::path& path, fs::perms perms) {
  // Tested before access(), which would let root write even a file without this bit.
  if ((perms & fs::perms::owner_write) == fs::perms::none) return true;
#ifdef _WIN32
  (void)path;
  return false;
#else
  return ::access(path.c_str(), W_OK) != 0 && errno == EACCES;
#endif
}

std::string ErrorText(int error) {
  return error != 0 ? ": " + std::generic_category().message(error) : std::string();
}

std::FILE* OpenForWriting(const fs::path& path) {
#ifdef _WIN32
  return ::_wfopen(LongPath(path).c_str(), L"wb");
#else
  return std::fopen(path.c_str(), "wb");
#endif
}

}  // namespace

FileBuffer::FileBuffer(std::FILE* file) : file_(file) { setp(buffer_, buffer_ + sizeof buffer_); }

FileBuffer::~FileBuffer() { Close(); }

// Empties the buffer before writing, so it has room again whatever happens. After a first error,
// later bytes are dropped and error_ keeps its value.
bool FileBuffer::Drain() {
  const auto held = static_cast<size_t>(pptr() - pbase());
  setp(buffer_, buffer_ + sizeof buffer_);
  if (held == 0 || error_ != 0) return error_ == 0;
  errno = 0;
  // errno was cleared above, so a stale value is not taken for this failure; EIO stands in where
  // the library sets none, since 0 in error_ means no error.
  if (std::fwrite(buffer_, 1, held, file_) != held) error_ = errno != 0 ? errno : EIO;
  return error_ == 0;
}

int FileBuffer::overflow(int c) {
  if (!Drain()) return traits_type::eof();
  // Called with eof, this only drains; not_eof then turns the result into one that does not read
  // as failure.
  if (c != traits_type::eof()) {
    *pptr() = static_cast<char>(c);
    pbump(1);
  }
  return traits_type::not_eof(c);
}

int FileBuffer::sync() {
  if (!Drain()) return -1;
  errno = 0;
  if (std::fflush(file_) != 0 && error_ == 0) error_ = errno != 0 ? errno : EIO;
  return error_ == 0 ? 0 : -1;
}

// May be called again, as the destructor does after Commit: once file_ is null it only repeats the
// result.
bool FileBuffer::Close() {
  if (file_ == nullptr) return error_ == 0;
  sync();
  if (file_ != stdout) {
    errno = 0;
    // fclose can be the first to report a failed write, so its result counts as well.
    if (std::fclose(file_) != 0 && error_ == 0) error_ = errno != 0 ? errno : EIO;
  }
  file_ = nullptr;
  return error_ == 0;
}

OutputFile::OutputFile(const fs::path& destination, const OutputRules& rules)
    : destination_(destination), noReplace_(rules.noReplace) {
  if (destination_ == "-") {
    kind_ = Kind::StandardOutput;
    return;
  }
  target_ = FollowLinks(destination_);
  // A device or a pipe as the system tells it; on Windows "NUL" and "CON"
  // are such, in every folder, and have no status to read.
  if (const ReadableFile looked(target_); looked.problem() == kNotRegular) {
    kind_ = Kind::WriteThrough;
    return;
  }
  std::error_code error;
  const fs::file_status status = fs::status(target_, error);
  // A new file, or one replaced, is written beside it and renamed into
  // place: its folder must take a new file.
  const auto folderProblem = [&] {
    const std::string problem = WriteProblem(FolderOf(target_));
    if (problem.empty()) return;
    throw Failure(
        ShowPath(destination_) + ": cannot be written: " + problem +
        (fs::exists(status) ? " (the file is replaced by a new one made beside it)" : ""));
  };
  // What does not exist yet cannot be one of the inputs or read-only, so only its folder is looked
  // at; kind_ stays Replace.
  if (!fs::exists(status)) {
    folderProblem();
    return;
  }
  // Comes before the read-only test and does not ask for force, so --force never lets an input be
  // replaced. An input that cannot be looked at compares as different.
  for (const fs::path& input : rules.inputs) {
    if (fs::equivalent(target_, input, error)) {
      throw UsageError(ShowPath(destination_) + " is the input " + ShowPath(input) +
                       "; it is not written over");
    }
  }
  if (fs::is_directory(status)) throw Failure(ShowPath(destination_) + ": is a directory");
  if (!fs::is_regular_file(status)) {
    kind_ = Kind::WriteThrough;
    return;
  }
  if (!rules.force && ReadOnly(target_, status.permissions())) {
    throw Failure(ShowPath(destination_) + ": is read-only; --force replaces it");
  }
  folderProblem();
}

OutputFile::~OutputFile() {
  // The stream points to the buffer, so it goes first; the buffer then closes the file before its
  // name is removed, which Windows needs.
  stream_.reset();
  buffer_.reset();
  RemoveTemporary();
}

std::string OutputFile::shown() const {
  return toStandardOutput() ? std::string("standard output") : ShowPath(destination_);
}

void OutputFile::NewTemporary(const fs::path& folder) {
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    char tag[17];
    // Two 32-bit values as 8 hex digits each, with the closing null, fill the 17 characters
    // exactly.
    std::snprintf(tag, sizeof tag, "%08x%08x", random(), random());
    fs::path name = TemporaryNameFor(folder / target_.filename(), tag);
    std::error_code error;
    // Looks at the name itself, so a link that points nowhere also counts as taken.
    if (fs::exists(fs::symlink_status(name, error))) continue;
    temporary_ = std::move(name);
    // Registered before the file is made, so that it is never on disk without being known to the
    // cleanup.
    RegisterTemporary(temporary_);
    return;
  }
  throw Failure(ShowPath(destination_) + ": no free temporary name in its folder");
}

void OutputFile::RemoveTemporary() {
  if (temporary_.empty()) return;
  std::error_code ignored;
  fs::remove(temporary_, ignored);
  UnregisterTemporary(temporary_);
  temporary_.clear();
}

std::ostream& OutputFile::Stream() {
  if (stream_ != nullptr) return *stream_;
  std::FILE* file = stdout;
  if (kind_ == Kind::StandardOutput) {
    // Text still held by cout must come out before the bytes that go straight to stdout.
    std::cout.flush();
    UseBinaryStandardOutput();
  } else {
    fs::path opened = target_;
    if (kind_ == Kind::Replace) {
      NewTemporary(FolderOf(target_));
      opened = temporary_;
    }
    errno = 0;
    file = OpenForWriting(opened);
    if (file == nullptr) {
      // Saved at once, as the calls that build the message may change errno.
      const int error = errno;
      std::string text = ShowPath(destination_) + ": cannot create" + ErrorText(error);
      if (const std::string problem = WriteProblem(FolderOf(opened), 1); !problem.empty()) {
        text += ": " + problem;
      }
      throw Failure(text);
    }
  }
  buffer_ = std::make_unique<FileBuffer>(file);
  stream_ = std::make_unique<std::ostream>(buffer_.get());
  return *stream_;
}

fs::path OutputFile::WriterPath() {
  if (kind_ == Kind::Replace) {
    NewTemporary(FolderOf(target_));
  } else {
    // Copied through at Commit: a device or a pipe is never handed over to
    // be deleted and made anew.
    std::error_code error;
    NewTemporary(fs::temp_directory_path(error));
  }
  return temporary_;
}

std::string OutputFile::CannotWrite() const {
  return shown() + ": cannot write" + ErrorText(buffer_ ? buffer_->error() : 0);
}

void OutputFile::Commit() {
  // Closed before the rename, so that a write error showing only at the end still keeps the target
  // from being replaced.
  if (buffer_ && !buffer_->Close()) throw Failure(CannotWrite());
  if (kind_ == Kind::Replace && !temporary_.empty()) {
    if (const std::string problem = PutInPlace(temporary_, target_, !noReplace_);
        !problem.empty()) {
      throw Failure(ShowPath(destination_) + ": " + problem);
    }
    // The temporary name is gone after the move, so it is only forgotten; RemoveTemporary has
    // nothing left to do.
    UnregisterTemporary(temporary_);
    temporary_.clear();
  } else if (!temporary_.empty()) {
    // What a writer made in a file of its own goes through to the stream.
    std::ifstream in(temporary_, std::ios::binary);
    std::ostream& out = Stream();
    // Inserting an empty buffer sets failbit on the output, so an empty file is skipped. At the
    // end of a file peek sets only eofbit, which passes the next test; a file that did not open
    // fails it.
    if (in.peek() != std::ifstream::traits_type::eof()) out << in.rdbuf();
    if (!in || !buffer_->Close()) throw Failure(CannotWrite());
    RemoveTemporary();
  }
}

}  // namespace hvxhost
