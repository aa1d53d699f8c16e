// Where a command's output goes, decided before anything is written:
// - "-" is standard output;
// - a symbolic link is followed: the file it points to is written, the link
//   stays;
// - a regular file, or nothing yet, is written under a temporary name beside
//   it and renamed into place only when complete, keeping what the file it
//   replaces had (output/replace_file.h); an interruption or a failure
//   removes the temporary file;
// - anything else (a device, a pipe) is written through, never replaced.
// Output that is one of the inputs, by device and inode through any path or
// link, is a UsageError; a read-only destination is a Failure unless forced.
#pragma once

#include <cstdio>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace hvxhost {

// Bytes into a C stream, keeping the system's error of the first write that
// failed, so that a full disk is reported as such.
class FileBuffer : public std::streambuf {
 public:
  explicit FileBuffer(std::FILE* file);
  ~FileBuffer() override;
  FileBuffer(const FileBuffer&) = delete;
  FileBuffer& operator=(const FileBuffer&) = delete;
  // Writes what is held and closes the file (standard output is only
  // flushed); false when any write failed.
  bool Close();
  int error() const { return error_; }

 protected:
  int overflow(int c) override;
  int sync() override;

 private:
  bool Drain();
  std::FILE* file_;
  int error_ = 0;
  char buffer_[1 << 16];
};

struct OutputRules {
  bool force = false;  // a read-only destination is replaced too
  // Only a new file is made: a destination that has come to be meanwhile is
  // not written over.
  bool noReplace = false;
  std::vector<std::filesystem::path> inputs;
};

class OutputFile {
 public:
  OutputFile(const std::filesystem::path& destination, const OutputRules& rules);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  bool toStandardOutput() const { return kind_ == Kind::StandardOutput; }
  // The destination as given, or "standard output".
  std::string shown() const;

  // The bytes of the output, written straight to where they go or to the
  // temporary file; opened on the first call.
  std::ostream& Stream();
  // For a writer that makes a file of its own (the plug-in's trim): a path
  // for it that Commit moves or copies into place. Not with Stream.
  std::filesystem::path WriterPath();
  // Throws a Failure when a write failed.
  void Commit();
  // "OUT: cannot write: No space left on device", with the system's reason
  // of the write that failed.
  std::string CannotWrite() const;

 private:
  enum class Kind { StandardOutput, Replace, WriteThrough };

  void NewTemporary(const std::filesystem::path& folder);
  void RemoveTemporary();

  std::filesystem::path destination_;
  std::filesystem::path target_;  // after the links
  Kind kind_ = Kind::Replace;
  bool noReplace_ = false;
  std::filesystem::path temporary_;
  std::unique_ptr<FileBuffer> buffer_;
  std::unique_ptr<std::ostream> stream_;
};

}  // namespace hvxhost
