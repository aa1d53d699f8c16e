/*
 * Reads the header of an AIFF or AIFF-C file without the plug-in, so that commands can explain a
 * refusal and tell how many frames are really there. ReadFileHeader rules out what cannot be
 * opened or has no FORM header, then walks the chunks through a bounds-checked Reader until COMM
 * and SSND are both found. Only after the walk are the COMM faults turned into text and the frames
 * present worked out. The first obstacle ends the work with its reason in the header's problem
 * field, while the fields filled until then stay usable. The compression table serves the messages
 * only and does not decide what is supported.
 */
#include "tools/hvxhost/file_header.h"

#include "aiff/aiff_layout.h"
#include "aiff/big_endian.h"
#include "aiff/chunk_extent.h"
#include "aiff/comm_chunk.h"
#include "tools/hvxhost/names.h"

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

// Borrows the stream, which must outlive it. The size is the one taken when the file was opened
// and caps every read.
class Reader {
 public:
  Reader(std::ifstream& in, uint64_t size) : in_(in), size_(size) {}
  uint64_t size() const { return size_; }
  // Up to `count` bytes at `offset`; fewer at the end of the file.
  std::vector<uint8_t> At(uint64_t offset, size_t count) {
    // An offset at or past the end gives an empty vector, so callers test the size of the result
    // instead of catching errors.
    std::vector<uint8_t> bytes;
    if (offset >= size_) return bytes;
    bytes.resize(static_cast<size_t>(std::min<uint64_t>(count, size_ - offset)));
    // A read that hit the end leaves the stream's error bits set, and seeking would then fail.
    in_.clear();
    in_.seekg(static_cast<std::streamoff>(offset));
    in_.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Cut to what really arrived, as the file may have shrunk or a read may have failed since the
    // size was taken.
    bytes.resize(static_cast<size_t>(std::max<std::streamsize>(in_.gcount(), 0)));
    return bytes;
  }

 private:
  std::ifstream& in_;
  uint64_t size_;
};

// The code must be exactly four characters, spaces included, because CompressionName reads four
// bytes of it.
struct KnownCompression {
  const char* code;
  const char* what;
};

// Codes are compared by exact bytes, so the spellings in capitals need entries of their own.
constexpr KnownCompression kCompressions[] = {
    {"NONE", "uncompressed"},
    {"fl32", "32-bit float"},
    {"FL32", "32-bit float, its code in capitals"},
    {"fl64", "64-bit float"},
    {"FL64", "64-bit float"},
    {"ulaw", "\xC2\xB5-law"},
    {"ULAW", "\xC2\xB5-law"},
    {"alaw", "A-law"},
    {"ALAW", "A-law"},
    {"sowt", "little-endian PCM"},
    {"twos", "big-endian PCM"},
    {"in24", "24-bit PCM"},
    {"in32", "32-bit PCM"},
    {"23ni", "little-endian 24-bit PCM"},
    {"raw ", "unsigned 8-bit PCM"},
    {"ima4", "IMA 4:1 ADPCM"},
    {"MAC3", "MACE 3:1"},
    {"MAC6", "MACE 6:1"},
    {"GSM ", "GSM 6.10"},
    {"Qclp", "Qualcomm PureVoice"},
    {"QDMC", "QDesign Music"},
};

// The compression's name as the file stores it, as far as the chunk and the
// file hold it; a name is at most 255 characters, so the read is bounded.
std::string StoredName(Reader& reader, const ChunkExtent& comm) {
  // The chunk ends before a name could begin, as a COMM chunk without one does.
  if (comm.bytes() <= comm::kCompressionName) return "";
  const uint64_t held = comm.bytes() - comm::kCompressionName;
  const std::vector<uint8_t> name =
      reader.At(uint64_t{comm.start} + comm::kCompressionName, std::min<uint64_t>(held, 256));
  if (name.empty()) return "";
  // The first byte is the name's length, but the file may hold less. A count byte of 20 with 9
  // bytes read gives a length of 8.
  const size_t length = std::min<size_t>(name[0], name.size() - 1);
  return std::string(reinterpret_cast<const char*>(name.data()) + 1, length);
}

// What a file that is no AIFF file seems to be, by its first bytes.
std::string NotAiff(const std::vector<uint8_t>& start) {
  // Four bytes at a position as text, or an empty string when the start of the file is too short
  // for them.
  const auto tag = [&](size_t at) {
    return start.size() >= at + 4 ? FourCharCode(be32(start.data() + at)) : std::string();
  };
  const std::string first = tag(0);
  // These containers name their content in the third group of four bytes, so a WAV file is
  // reported as "RIFF/WAVE".
  if (first == "RIFF" || first == "RIFX" || first == "RF64" || first == "FORM") {
    return "not an AIFF file (" + first + "/" + tag(8) + ")";
  }
  if (first == "fLaC") return "not an AIFF file (FLAC)";
  if (first == "OggS") return "not an AIFF file (Ogg)";
  // An ID3 tag has a mark of three letters, so the four-byte tag cannot be compared directly.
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

std::string CompressionName(uint32_t code) {
  for (const KnownCompression& known : kCompressions) {
    if (be32(reinterpret_cast<const uint8_t*>(known.code)) == code) return known.what;
  }
  return "";
}

// Known codes read like 'ima4' (IMA 4:1 ADPCM); an unknown one is just the quoted code.
std::string DescribeCompression(uint32_t code) {
  const std::string name = CompressionName(code);
  return "'" + FourCharCode(code) + "'" + (name.empty() ? "" : " (" + name + ")");
}

FileHeader ReadFileHeader(const std::filesystem::path& path) {
  FileHeader header;
  std::error_code error;
  const auto status = std::filesystem::status(path, error);
  if (error || !std::filesystem::exists(status)) {
    // A missing file gets one wording on every system; other errors keep the system's own message.
    header.problem = error && error != std::errc::no_such_file_or_directory
                         ? error.message()
                         : std::string("no such file");
    return header;
  }
  if (std::filesystem::is_directory(status)) {
    header.problem = "is a directory";
    return header;
  }
  // A successful call need not reset errno, so an old value could otherwise be reported as the
  // reason.
  errno = 0;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    header.problem = errno != 0 ? std::generic_category().message(errno) : "cannot be opened";
    return header;
  }
  header.opened = true;
  // Anything but a regular file gets size 0, so the branch below handles it together with the
  // empty file.
  const uintmax_t size = std::filesystem::is_regular_file(status)
                             ? std::filesystem::file_size(path, error)
                             : uintmax_t{0};
  if (size == 0) {
    header.problem = std::filesystem::is_regular_file(status) ? "empty file" : "not a regular file";
    return header;
  }
  Reader reader(in, size);
  const std::vector<uint8_t> start = reader.At(0, form::kSize);
  // The length is tested first; the be32 calls after it rely on those bytes being there.
  if (start.size() < form::kSize || be32(start.data()) != kForm ||
      (be32(start.data() + form::kFormType) != kAiff &&
       be32(start.data() + form::kFormType) != kAifc)) {
    header.problem = NotAiff(start);
    return header;
  }
  header.formType = be32(start.data() + form::kFormType);

  uint64_t dataStart = 0;
  uint64_t dataEnd = 0;
  bool commFound = false;
  CommFault fault = CommFault::None;
  CommChunk comm;
  uint32_t offset = chunk::kFirst;
  // Stops as soon as both chunks are found, so chunks after them are never looked at. The first
  // COMM counts, and so does the first SSND whose header is complete.
  for (int i = 0; i < kMaxChunks && (!commFound || !header.hasSoundData); ++i) {
    const std::vector<uint8_t> top = reader.At(offset, chunk::kHeaderSize);
    if (top.size() < chunk::kHeaderSize) break;
    const ChunkExtent extent{offset, be32(top.data() + chunk::kCkSize)};
    const uint32_t id = be32(top.data() + chunk::kId);
    if (id == kComm && !commFound) {
      commFound = true;
      // As the plug-in reads it: the image's bytes that are the chunk's.
      const std::vector<uint8_t> image = reader.At(offset, comm::kImageSize);
      const auto count = static_cast<uint32_t>(std::min<uint64_t>(image.size(), extent.bytes()));
      fault = DecodeComm(header.formType, image.data(), count, comm);
      // With no channels or no sample bits the fields were still decoded, so they are kept for
      // display even though the file has a problem.
      header.hasCommon = fault == CommFault::None || fault == CommFault::NoChannels ||
                         fault == CommFault::NoSampleBits;
      if (header.hasCommon && header.formType == kAifc) {
        header.storedCompressionName = StoredName(reader, extent);
      }
    } else if (id == kSsnd && !header.hasSoundData) {
      const std::vector<uint8_t> image = reader.At(offset, ssnd::kImageSize);
      if (image.size() == ssnd::kImageSize) {
        header.hasSoundData = true;
        dataStart = offset + ssnd::kImageSize + be32(image.data() + ssnd::kOffset);
        // A truncated file ends before its chunk says it does, so the earlier of the two ends is
        // taken.
        dataEnd = std::min<uint64_t>(offset + extent.bytes(), reader.size());
      }
    }
    // The plug-in's walk ends where the 32-bit offset of the next chunk wraps.
    if (extent.next() <= offset) break;
    offset = extent.next();
  }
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
      header.problem = "COMM chunk larger than any real one (" + std::to_string(comm.ckSize) +
                       " bytes)";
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
  // Has to come before the division below, which needs the frame size of a supported format.
  if (comm.compression == Compression::Unsupported) {
    header.problem = "AIFF-C compression " + DescribeCompression(header.compression) +
                     " is not supported";
    return header;
  }
  // The comparison keeps the unsigned subtraction from wrapping when the SSND offset points past
  // the data. With 4-byte frames, 1003 bytes give 250 whole frames, and never more than COMM
  // announces.
  if (header.hasSoundData && dataEnd > dataStart) {
    header.framesPresent =
        std::min<uint64_t>((dataEnd - dataStart) / comm.frameBytes, header.frames);
  }
  return header;
}

}  // namespace hvxhost
