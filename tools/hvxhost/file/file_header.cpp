/*
 * Turns a survey into the plug-in's view of a file: the header's facts and, when it cannot be
 * read, one reason in words. HostView takes the first COMM and SSND from survey.hostChunks, reads
 * their bytes again through the source and returns at the first thing that rules the file out.
 * What was filled in before that return stays, so a refused file can still show its channels, rate
 * or compression. The survey must be complete by then, as its form type, host chunks and
 * byteSwapped flag are used as they stand.
 */
#include "tools/hvxhost/file/file_header.h"

#include "aiff/aiff_layout.h"
#include "aiff/big_endian.h"
#include "aiff/chunk_extent.h"
#include "aiff/comm_chunk.h"
#include "aiff/compression.h"
#include "tools/hvxhost/file/byte_source.h"
#include "tools/hvxhost/text/names.h"

#include <algorithm>
#include <vector>

namespace hvxhost {

namespace {

using namespace aiff;

// The compression's name as the file stores it, as far as the chunk and the
// file hold it; a name is at most 255 characters, so the read is bounded.
std::string StoredName(ByteSource& source, const ChunkExtent& comm) {
  // A chunk that ends before the name has none, and the unsigned subtraction below would wrap.
  if (comm.bytes() <= comm::kCompressionName) return "";
  const uint64_t held = comm.bytes() - comm::kCompressionName;
  // 256 is the length byte and the longest name of 255 characters.
  const std::vector<uint8_t> name =
      source.At(uint64_t{comm.start} + comm::kCompressionName, std::min<uint64_t>(held, 256));
  if (name.empty()) return "";
  // The first byte is the name's length, capped at what was read: a length of 20 with 11 bytes
  // read gives 10 characters.
  const size_t length = std::min<size_t>(name[0], name.size() - 1);
  return std::string(reinterpret_cast<const char*>(name.data()) + 1, length);
}

// What a file that is no AIFF file seems to be, by its first bytes.
std::string NotAiff(const std::vector<uint8_t>& start) {
  // Empty when the file is too short for four bytes at `at`: a file of 6 bytes has a tag at 0 and
  // none at 8.
  const auto tag = [&](size_t at) {
    return start.size() >= at + 4 ? FourCharCode(be32(start.data() + at)) : std::string();
  };
  const std::string first = tag(0);
  // These containers name their content at byte 8, so a WAV file is told as RIFF/WAVE.
  if (first == "RIFF" || first == "RIFX" || first == "RF64" || first == "FORM") {
    return "not an AIFF file (" + first + "/" + tag(8) + ")";
  }
  if (first == "fLaC") return "not an AIFF file (FLAC)";
  if (first == "OggS") return "not an AIFF file (Ogg)";
  // An ID3 tag is three letters and then a version byte, so no comparison of four characters would
  // find it.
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

std::string CommFaultText(CommFault fault, const CommChunk& comm) {
  switch (fault) {
    case CommFault::None:
      return "";
    case CommFault::TooShort:
      return "COMM chunk too short (" + std::to_string(comm.ckSize) + " bytes)";
    case CommFault::TooLarge:
      return "COMM chunk larger than any real one (" + std::to_string(comm.ckSize) + " bytes)";
    case CommFault::CutShort:
      return "COMM chunk cut short by the end of the file";
    case CommFault::NoChannels:
      return "COMM says " + std::to_string(comm.numChannels) + " channels";
    case CommFault::NoSampleBits:
      return "COMM says " + std::to_string(comm.sampleSize) + "-bit samples";
  }
  // Reached only by a value the switch does not list; with no default there, a compiler can warn
  // of a fault that has no text.
  return "";
}

namespace {

// Has many early returns, so the words on byte order are added around it, in one place, by
// HeaderAsHostSees.
FileHeader HostView(ByteSource& source, const HeaderSurvey& survey);

}  // namespace

FileHeader HeaderAsHostSees(ByteSource& source, const HeaderSurvey& survey) {
  FileHeader header = HostView(source, survey);
  // Whatever the walk then finds, the sizes' order is the reason.
  if (survey.byteSwapped && !header.problem.empty()) {
    // A swapped file that the walk can read after all has no problem and keeps it empty.
    header.problem =
        std::string(kByteSwappedSizes) + ": the plug-in reads them as big-endian" +
        (header.problem == "no COMM chunk" ? " and finds no COMM chunk" : ": " + header.problem);
  }
  return header;
}

namespace {

// The order of the checks decides which reason is told when several hold: an empty file, no AIFF,
// no COMM, a fault in COMM, an unsupported compression, then missing sound data.
FileHeader HostView(ByteSource& source, const HeaderSurvey& survey) {
  FileHeader header;
  header.opened = true;
  // Asked first, since an empty file is no AIFF either and would be told as beginning with '?'.
  if (source.size() == 0) {
    header.problem = "empty file";
    return header;
  }
  if (!survey.aiff) {
    header.problem = NotAiff(source.At(0, form::kSize));
    return header;
  }
  header.formType = survey.formType;
  // The first COMM and the first SSND that the plug-in's walk meets.
  const SurveyChunk* commChunk = nullptr;
  const SurveyChunk* ssndChunk = nullptr;
  for (const SurveyChunk& chunk : survey.hostChunks) {
    if (chunk.id == kComm && commChunk == nullptr) commChunk = &chunk;
    if (chunk.id == kSsnd && ssndChunk == nullptr) ssndChunk = &chunk;
  }
  uint64_t dataStart = 0;
  uint64_t dataEnd = 0;
  if (ssndChunk != nullptr) {
    const std::vector<uint8_t> image = source.At(ssndChunk->offset, ssnd::kImageSize);
    // An SSND whose fields the file does not hold in full counts as no sound data at all.
    if (image.size() == ssnd::kImageSize) {
      header.hasSoundData = true;
      // A large stored offset can put dataStart past dataEnd; each use below compares the two
      // before it subtracts.
      dataStart = ssndChunk->offset + ssnd::kImageSize + be32(image.data() + ssnd::kOffset);
      dataEnd = std::min<uint64_t>(ssndChunk->dataStart() + ssndChunk->ckSize, source.size());
    }
  }
  if (commChunk == nullptr) {
    header.problem = "no COMM chunk";
    return header;
  }
  // As the plug-in reads it: the image's bytes that are the chunk's.
  const std::vector<uint8_t> image = source.At(commChunk->offset, comm::kImageSize);
  // With a ckSize of 18 at most 26 bytes count, so those of the next chunk that came with the
  // image are not decoded. The sum is 64-bit because a ckSize near the 32-bit limit would wrap.
  const auto count = static_cast<uint32_t>(
      std::min<uint64_t>(image.size(), uint64_t{chunk::kHeaderSize} + commChunk->ckSize));
  CommChunk comm;
  const CommFault fault = DecodeComm(header.formType, image.data(), count, comm);
  // With these two faults the fields were read and only their values are unusable, so they are
  // still reported.
  header.hasCommon = fault == CommFault::None || fault == CommFault::NoChannels ||
                     fault == CommFault::NoSampleBits;
  if (header.hasCommon) {
    header.channels = comm.numChannels;
    header.count = CountOf(comm, dataEnd > dataStart ? dataEnd - dataStart : 0);
    header.frames = header.count.frames();
    header.sampleSize = comm.sampleSize;
    header.sampleRate = comm.sampleRate;
    header.compression = comm.compressionType;
    if (header.formType == kAifc) {
      header.storedCompressionName = StoredName(
          source, ChunkExtent{static_cast<uint32_t>(commChunk->offset), commChunk->ckSize});
    }
  }
  if (fault != CommFault::None) {
    header.problem = CommFaultText(fault, comm);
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
    // Faults and unsupported compressions have returned by now, so frameBytes belongs to a decoded
    // format. A part of a frame is dropped: 1000 bytes of 6-byte frames make 166.
    header.framesPresent =
        std::min<uint64_t>((dataEnd - dataStart) / comm.frameBytes, header.frames);
  }
  return header;
}

}  // namespace

}  // namespace hvxhost
