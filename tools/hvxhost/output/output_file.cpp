#include "tools/hvxhost/output/output_file.h"

#include "tools/hvxhost/output/temp_cleanup.h"
#include "tools/hvxhost/platform/console.h"
#include "tools/hvxhost/text/errors.h"
#include "tools/hvxhost/text/path_text.h"

#include <cerrno>
#include <iostream>
#include <random>
#include <system_error>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace hvxhost {

namespace {

namespace fs = std::filesystem;

constexpr int kMaxLinks = 40;

fs::path FollowLinks(const fs::path& path) {
  fs::path target = path;
  std::error_code error;
  for (int hops = 0; fs::is_symlink(fs::symlink_status(target, error)); ++hops) {
    if (hops == kMaxLinks) throw Failure(ShowPath(path) + ": too many levels of symbolic links");
    const fs::path link = fs::read_symlink(target, error);
    if (error) throw Failure(ShowPath(path) + ": " + error.message());
    target = link.is_absolute() ? link : target.parent_path() / link;
  }
  return target;
}

bool ReadOnly(const fs::path& path, fs::perms perms) {
  if ((perms & fs::perms::owner_write) == fs::perms::none) return true;
#ifdef _WIN32
  (void)path;
  return false;
#else
  return ::access(path.c_str(), W_OK) != 0 && errno == EACCES;
#endif
}

std::string ErrorText() {
  return errno != 0 ? ": " + std::generic_category().message(errno) : std::string();
}

}  // namespace

OutputFile::OutputFile(const fs::path& destination, const OutputRules& rules)
    : destination_(destination) {
  if (destination_ == "-") {
    kind_ = Kind::StandardOutput;
    return;
  }
  target_ = FollowLinks(destination_);
  std::error_code error;
  const fs::file_status status = fs::status(target_, error);
  if (!fs::exists(status)) return;  // a new file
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
}

OutputFile::~OutputFile() {
  file_.reset();
  RemoveTemporary();
}

std::string OutputFile::shown() const {
  return toStandardOutput() ? std::string("standard output") : ShowPath(destination_);
}

void OutputFile::NewTemporary(const fs::path& folder) {
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string tag = std::to_string((uint64_t{random()} << 32) | random());
    fs::path name = folder / (".hvxhost-" + tag + ".tmp");
    std::error_code error;
    if (fs::exists(fs::symlink_status(name, error))) continue;
    temporary_ = std::move(name);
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
  if (kind_ == Kind::StandardOutput) {
    UseBinaryStandardOutput();
    stream_ = &std::cout;
    return *stream_;
  }
  fs::path opened = target_;
  if (kind_ == Kind::Replace) {
    NewTemporary(target_.has_parent_path() ? target_.parent_path() : fs::path("."));
    opened = temporary_;
  }
  errno = 0;
  file_ = std::make_unique<std::ofstream>(opened, std::ios::binary | std::ios::trunc);
  if (!*file_) throw Failure(ShowPath(destination_) + ": cannot create" + ErrorText());
  stream_ = file_.get();
  return *stream_;
}

fs::path OutputFile::WriterPath() {
  if (kind_ == Kind::Replace) {
    NewTemporary(target_.has_parent_path() ? target_.parent_path() : fs::path("."));
  } else {
    // Copied through at Commit: a device or a pipe is never handed over to
    // be deleted and made anew.
    std::error_code error;
    NewTemporary(fs::temp_directory_path(error));
  }
  return temporary_;
}

void OutputFile::Commit() {
  if (file_) {
    file_->close();
    if (file_->fail()) throw Failure(ShowPath(destination_) + ": cannot write" + ErrorText());
  } else if (stream_ != nullptr) {
    stream_->flush();
    if (!*stream_) throw Failure(shown() + ": cannot write");
  }
  if (kind_ == Kind::Replace && !temporary_.empty()) {
    std::error_code error;
    const fs::file_status existing = fs::status(target_, error);
    if (fs::exists(existing)) {
      fs::permissions(temporary_, existing.permissions(), error);
      if (error) {
        throw Failure(ShowPath(destination_) + ": cannot keep its permissions: " + error.message());
      }
    }
    fs::rename(temporary_, target_, error);
    if (error) throw Failure(ShowPath(destination_) + ": cannot write: " + error.message());
    UnregisterTemporary(temporary_);
    temporary_.clear();
  } else if (!temporary_.empty()) {
    // What a writer made in a file of its own goes through to the stream.
    std::ifstream in(temporary_, std::ios::binary);
    std::ostream& out = Stream();
    out << in.rdbuf();
    out.flush();
    if (!in || !out) throw Failure(shown() + ": cannot write");
    if (file_) {
      file_->close();
      if (file_->fail()) throw Failure(shown() + ": cannot write" + ErrorText());
    }
    RemoveTemporary();
  }
}

}  // namespace hvxhost
