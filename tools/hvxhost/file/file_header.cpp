#include "tools/hvxhost/file/file_header.h"

#include "aiff/aiff_layout.h"
#include "aiff/big_endian.h"
#include "aiff/chunk_extent.h"
#include "aiff/chunk_walk.h"
#include "aiff/comm_chunk.h"
#include "aiff/compression.h"
#include "tools/hvxhost/platform/readable_file.h"
#include "tools/hvxhost/file/byte_source.h"
#include "tools/hvxhost/text/names.h"

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <system_error>
#include <vector>

namespace hvxhost {

namespace {

using namespace aiff;

// A walk over more chunks than this is not a header any more.
constexpr int kMaxChunks = 100000;

// The compression's name as the file stores it, as far as the chunk and the
// file hold it; a name is at most 255 characters, so the read is bounded.
std::string StoredName(ByteSource& source, const ChunkExtent& comm) {
  if (comm.bytes() <= comm::kCompressionName) return "";
  const uint64_t held = comm.bytes() - comm::kCompressionName;
  const std::vector<uint8_t> name =
      source.At(uint64_t{comm.start} + comm::kCompressionName, std::min<uint64_t>(held, 256));
  if (name.empty()) return "";
  const size_t length = std::min<size_t>(name[0], name.size() - 1);
  return std::string(reinterpret_cast<const char*>(name.data()) + 1, length);
}

// What a file that is no AIFF file seems to be, by its first bytes.
std::string NotAiff(const std::vector<uint8_t>& start) {
  const auto tag = [&](size_t at) {
    return start.size() >= at + 4 ? FourCharCode(be32(start.data() + at)) : std::string();
  };
  const std::string first = tag(0);
  if (first == "RIFF" || first == "RIFX" || first == "RF64" || first == "FORM") {
    return "not an AIFF file (" + first + "/" + tag(8) + ")";
  }
  if (first == "fLaC") return "not an AIFF file (FLAC)";
  if (first == "OggS") return "not an AIFF file (Ogg)";
  if (start.size() >= 3 && start[0] == 'I' && start[1] == 'D' && start[2] == '3') {
    return "not an AIFF file (MP3)";
  }
  return "not an AIFF file (it begins with '" + (first.empty() ? std::string("?") : first) + "')";
}

}  // namespace

std::string FileHeader::TruncationText() const {
  return "truncated: " + std::to_string(framesPresent) + " of " + std::to_string(frames) +
         " frames present";
}

std::string DescribeCompression(uint32_t code) {
  const std::string name = CompressionName(code);
  return "'" + FourCharCode(code) + "'" + (name.empty() ? "" : " (" + name + ")");
}

FileHeader ReadFileHeader(const std::filesystem::path& path) {
  FileHeader header;
  // Checked before anything is read: a device or a pipe is never read.
  const ReadableFile file(path);
  if (!file.problem().empty()) {
    header.problem = file.problem();
    return header;
  }
  errno = 0;
  std::ifstream in(file.reach(), std::ios::binary);
  if (!in) {
    header.problem = errno != 0 ? std::generic_category().message(errno) : "cannot be opened";
    return header;
  }
  header.opened = true;
  const uint64_t size = file.size();
  if (size == 0) {
    header.problem = "empty file";
    return header;
  }
  ByteSource source(in, size);
  const std::vector<uint8_t> start = source.At(0, form::kSize);
  if (!IsAiffForm(start.data(), start.size())) {
    header.problem = NotAiff(start);
    return header;
  }
  header.formType = be32(start.data() + form::kFormType);

  uint64_t dataStart = 0;
  uint64_t dataEnd = 0;
  bool commFound = false;
  CommFault fault = CommFault::None;
  CommChunk comm;
  int chunks = 0;
  uint8_t top[chunk::kHeaderSize];
  WalkChunks(source, top, chunk::kHeaderSize, [&](const ChunkSeen& seen) {
    const uint32_t offset = seen.extent.start;
    if (seen.id == kComm && !commFound) {
      commFound = true;
      // As the plug-in reads it: the image's bytes that are the chunk's.
      const std::vector<uint8_t> image = source.At(offset, comm::kImageSize);
      const auto count =
          static_cast<uint32_t>(std::min<uint64_t>(image.size(), seen.extent.bytes()));
      fault = DecodeComm(header.formType, image.data(), count, comm);
      header.hasCommon = fault == CommFault::None || fault == CommFault::NoChannels ||
                         fault == CommFault::NoSampleBits;
      if (header.hasCommon && header.formType == kAifc) {
        header.storedCompressionName = StoredName(source, seen.extent);
      }
    } else if (seen.id == kSsnd && !header.hasSoundData) {
      const std::vector<uint8_t> image = source.At(offset, ssnd::kImageSize);
      if (image.size() == ssnd::kImageSize) {
        header.hasSoundData = true;
        dataStart = offset + ssnd::kImageSize + be32(image.data() + ssnd::kOffset);
        dataEnd = std::min<uint64_t>(offset + seen.extent.bytes(), source.size());
      }
    }
    return ++chunks < kMaxChunks && (!commFound || !header.hasSoundData);
  });
  if (header.hasCommon) {
    header.channels = comm.numChannels;
    header.frames = comm.numSampleFrames;
    header.sampleSize = comm.sampleSize;
    header.compression = comm.compressionType;
  }

  if (!commFound) {
    header.problem = "no COMM chunk";
    return header;
  }
  switch (fault) {
    case CommFault::None:
      break;
    case CommFault::TooShort:
      header.problem = "COMM chunk too short (" + std::to_string(comm.ckSize) + " bytes)";
      return header;
    case CommFault::TooLarge:
      header.problem =
          "COMM chunk larger than any real one (" + std::to_string(comm.ckSize) + " bytes)";
      return header;
    case CommFault::CutShort:
      header.problem = "COMM chunk cut short by the end of the file";
      return header;
    case CommFault::NoChannels:
      header.problem = "COMM says " + std::to_string(comm.numChannels) + " channels";
      return header;
    case CommFault::NoSampleBits:
      header.problem = "COMM says " + std::to_string(comm.sampleSize) + "-bit samples";
      return header;
  }
  if (comm.compression == Compression::Unsupported) {
    header.problem =
        "AIFF-C compression " + DescribeCompression(header.compression) + " is not supported";
    return header;
  }
  // Frames need sound data to be read from; a file of none needs none.
  if (!header.hasSoundData && header.frames != 0) {
    header.problem = "no sound data (SSND) chunk";
    return header;
  }
  if (header.hasSoundData && dataEnd > dataStart) {
    header.framesPresent =
        std::min<uint64_t>((dataEnd - dataStart) / comm.frameBytes, header.frames);
  }
  return header;
}

}  // namespace hvxhost
