#include "tools/hvxhost/file/survey.h"

#include "tools/hvxhost/file/byte_source.h"
#include "tools/hvxhost/platform/readable_file.h"

#include <cerrno>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

namespace hvxhost {

namespace {

// Files up to this size are surveyed from memory.
constexpr uint64_t kReadWhole = 256 * 1024;

// A file's bytes as a stream, read where the file is held open.
class FileBuffer : public std::streambuf {
 public:
  explicit FileBuffer(const ReadableFile& file) : file_(file) {}

 protected:
  int_type underflow() override {
    if (gptr() == egptr()) {
      start_ += static_cast<uint64_t>(egptr() - eback());
      setg(block_, block_, block_ + file_.Read(start_, block_, sizeof block_));
    }
    return gptr() == egptr() ? traits_type::eof() : traits_type::to_int_type(*gptr());
  }
  pos_type seekoff(off_type offset, std::ios_base::seekdir from,
                   std::ios_base::openmode which) override {
    const auto here = static_cast<off_type>(start_) + (gptr() - eback());
    if (from == std::ios_base::cur) offset += here;
    if (from == std::ios_base::end || offset < 0) return pos_type(off_type(-1));
    return seekpos(pos_type(offset), which);
  }
  pos_type seekpos(pos_type position, std::ios_base::openmode) override {
    start_ = static_cast<uint64_t>(off_type(position));
    setg(block_, block_, block_);
    return position;
  }

 private:
  const ReadableFile& file_;
  uint64_t start_ = 0;  // where the block begins in the file
  char block_[8192];
};

FileSurvey Survey(std::istream& in, uint64_t fileSize) {
  FileSurvey survey;
  survey.fileSize = fileSize;
  ByteSource source(in, fileSize);
  survey.bytes = SurveyHeader(source);
  survey.header = HeaderAsHostSees(source, survey.bytes);
  survey.metadata = ReadAiffMetadata(source, survey.bytes);
  return survey;
}

}  // namespace

FileSurvey SurveyStream(std::istream& in, uint64_t fileSize) { return Survey(in, fileSize); }

FileSurvey SurveyFile(const ReadableFile& file) {
  FileSurvey survey;
  // Checked before anything is read: a device or a pipe is never read.
  if (!file.problem().empty()) {
    survey.header.problem = file.problem();
    return survey;
  }
  const uint64_t size = file.size();
  std::string bytes;
  if (file.readable()) {
    if (size > kReadWhole) {
      FileBuffer buffer(file);
      std::istream in(&buffer);
      return Survey(in, size);
    }
    bytes.resize(static_cast<size_t>(size));
    bytes.resize(file.Read(0, bytes.data(), bytes.size()));
  } else {
    errno = 0;
    std::ifstream in(file.reach(), std::ios::binary);
    if (!in) {
      survey.header.problem =
          errno != 0 ? std::generic_category().message(errno) : "cannot be opened";
      return survey;
    }
    if (size > kReadWhole) return Survey(in, size);
    bytes.resize(static_cast<size_t>(size));
    in.read(bytes.data(), static_cast<std::streamsize>(size));
    bytes.resize(static_cast<size_t>(std::max<std::streamsize>(in.gcount(), 0)));
  }
  std::istringstream whole(std::move(bytes));
  return Survey(whole, size);
}

FileSurvey SurveyFile(const std::filesystem::path& path) {
  return SurveyFile(ReadableFile(path, FileUse::Read));
}

FileHeader ReadFileHeader(const std::filesystem::path& path) { return SurveyFile(path).header; }

}  // namespace hvxhost
