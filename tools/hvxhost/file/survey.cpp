/*
 * Picks a stream for the file and hands it to Survey, which walks the chunks first because the
 * header and the metadata are both built from that walk. Large files are streamed, through the
 * held-open file where it is readable and an ifstream otherwise; small ones become a string
 * stream. A file that cannot be opened returns early with only header.problem set.
 */
#include "tools/hvxhost/file/survey.h"

#include "tools/hvxhost/file/byte_source.h"
#include "tools/hvxhost/file/file_stream.h"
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
      FileStream in(file);
      return Survey(in, size);
    }
    bytes.resize(static_cast<size_t>(size));
    // A short read shrinks the buffer, but Survey is still told the full `size`.
    bytes.resize(file.Read(0, bytes.data(), bytes.size()));
  } else {
    // Cleared so that a failed open does not report an older error; if it stays 0, the fixed text
    // is used.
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
