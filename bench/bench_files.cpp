/*
 * Generates the AIFF files the benchmarks read and records where their samples lie. One path fills
 * a file with repeatable noise through libsndfile, closes it, then reopens it to walk its chunks,
 * find frame 0 and relabel the float compression type in place. The other writes a 54-byte header
 * by hand and extends the file to its full size without writing any samples. Both return an
 * AudioFile describing the result and throw std::runtime_error when the file cannot be opened or
 * written.
 */
#include "bench/bench_files.h"

#include <fcntl.h>
#include <sndfile.h>
#include <unistd.h>
#include <array>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace bench {

SampleType Format::Type() const {
  switch (bytesPerSample) {
    case 1:
      return SampleType::Int8;
    case 2:
      return SampleType::Int16BE;
    case 3:
      return SampleType::Int24BE;
    // Only here does float32 matter: it tells the two 4-byte types apart. Any width other than 1
    // to 3 also lands here.
    default:
      return float32 ? SampleType::Float32BE : SampleType::Int32BE;
  }
}
namespace {

uint32_t Be32(const uint8_t* p) {
  // Each byte is widened before its shift, since a plain uint8_t would promote to signed int,
  // which cannot hold 0x80 << 24.
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}
void PutBe32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}
void PutBe16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v >> 8);
  p[1] = static_cast<uint8_t>(v);
}

class Fd {
 public:
  Fd(const std::filesystem::path& path, int flags) : fd_(::open(path.c_str(), flags, 0644)) {
    // A constructor that throws never gets its destructor run, so close() is not called on -1.
    if (fd_ < 0) throw std::runtime_error("cannot open " + path.string());
  }
  ~Fd() { ::close(fd_); }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

void PreadExactly(int fd, void* out, size_t size, uint64_t offset) {
  if (::pread(fd, out, size, static_cast<off_t>(offset)) != static_cast<ssize_t>(size)) {
    throw std::runtime_error("short read in a generated file");
  }
}

// Finds the sound data and, for a file libsndfile labelled "FL32", writes the
// lower-case compression type in its place.
void LocateSamples(AudioFile& file, bool relabelFloat) {
  Fd fd(file.path, O_RDWR);
  const uint64_t size = std::filesystem::file_size(file.path);
  // The first chunk follows the 12 bytes of "FORM", its size and the form type. The position is 64
  // bits wide so that adding a 32-bit chunk size cannot wrap it.
  uint64_t at = 12;
  while (at + 8 <= size) {
    std::array<uint8_t, 8> header{};
    PreadExactly(fd.get(), header.data(), header.size(), at);
    const uint32_t ckSize = Be32(header.data() + 4);
    if (std::memcmp(header.data(), "COMM", 4) == 0 && relabelFloat) {
      std::array<uint8_t, 4> type{};
      // The compression type follows 18 bytes of COMM data: channels (2), frames (4), sample size
      // (2) and rate (10). COMM has to precede SSND for the relabelling to happen, because the
      // walk returns at SSND.
      PreadExactly(fd.get(), type.data(), type.size(), at + 8 + 18);
      if (std::memcmp(type.data(), "FL32", 4) == 0 &&
          ::pwrite(fd.get(), "fl32", 4, static_cast<off_t>(at + 8 + 18)) != 4) {
        throw std::runtime_error("cannot relabel " + file.path.string());
      }
    }
    if (std::memcmp(header.data(), "SSND", 4) == 0) {
      std::array<uint8_t, 4> offset{};
      PreadExactly(fd.get(), offset.data(), offset.size(), at + 8);
      // The 16 bytes are the chunk header and the offset and block size fields; the stored offset
      // then skips any alignment bytes before frame 0.
      file.dataOffset = at + 16 + Be32(offset.data());
      return;
    }
    // Chunks are padded to even length, and the size leaves the pad byte out: a size of 5 advances
    // 8 + 5 + 1 = 14 bytes.
    at += 8 + uint64_t{ckSize} + (ckSize & 1u);
  }
  throw std::runtime_error("no sound data in " + file.path.string());
}

}  // namespace

AudioFile WriteWithSndfile(const std::filesystem::path& path, const Format& format,
                           uint64_t sampleBytes) {
  AudioFile file;
  file.path = path;
  file.channels = format.channels;
  file.frameBytes = format.channels * format.bytesPerSample;
  file.frames = sampleBytes / file.frameBytes;

  SF_INFO info{};
  info.samplerate = 48000;
  info.channels = static_cast<int>(format.channels);
  info.format = SF_FORMAT_AIFF | format.sndfileFormat;
  SNDFILE* out = sf_open(path.c_str(), SFM_WRITE, &info);
  if (out == nullptr) throw std::runtime_error(std::string("libsndfile: ") + sf_strerror(nullptr));

  constexpr uint64_t kPiece = 65536;
  std::vector<int> ints(kPiece * format.channels);
  std::vector<float> floats(format.float32 ? ints.size() : 0);
  // A fixed seed gives the same noise in each run. It must not be zero, which the shifts and XORs
  // below would leave at zero.
  uint64_t state = 0x9E3779B97F4A7C15u;
  for (uint64_t done = 0; done < file.frames;) {
    const uint64_t frames = std::min(kPiece, file.frames - done);
    for (size_t i = 0; i < frames * format.channels; ++i) {
      state ^= state << 13;
      state ^= state >> 7;
      state ^= state << 17;
      ints[i] = static_cast<int>(static_cast<uint32_t>(state >> 32));
      // Dropping 8 bits leaves a 24-bit integer, which a float holds exactly; the scale maps it to
      // [-1, 1), so -8388608 becomes -1.
      if (format.float32) floats[i] = static_cast<float>(ints[i] >> 8) * 0x1p-23f;
    }
    const auto count = static_cast<sf_count_t>(frames);
    const sf_count_t written = format.float32 ? sf_writef_float(out, floats.data(), count)
                                              : sf_writef_int(out, ints.data(), count);
    if (written != count) {
      sf_close(out);
      throw std::runtime_error("libsndfile could not write " + path.string());
    }
    done += frames;
  }
  // Closed before LocateSamples reopens the path, so that the header and the samples are complete
  // on disk.
  sf_close(out);
  LocateSamples(file, format.float32);
  return file;
}

AudioFile WriteSparseAiff(const std::filesystem::path& path, uint64_t sampleBytes) {
  AudioFile file;
  file.path = path;
  file.channels = 2;
  file.frameBytes = 4;
  file.frames = sampleBytes / 4;
  const uint64_t dataBytes = file.frames * 4;
  // Leaves room for the header bytes that the 32-bit FORM and SSND sizes count on top of the
  // samples.
  if (dataBytes > 0xFFFFFFFFu - 64) throw std::runtime_error("too large for one AIFF");

  std::array<uint8_t, 54> header{};
  std::memcpy(header.data(), "FORM", 4);
  // The FORM size excludes its own 8-byte header: 54 - 8 = 46 bytes, plus the samples.
  PutBe32(header.data() + 4, static_cast<uint32_t>(46 + dataBytes));
  std::memcpy(header.data() + 8, "AIFF", 4);
  std::memcpy(header.data() + 12, "COMM", 4);
  PutBe32(header.data() + 16, 18);
  PutBe16(header.data() + 20, 2);
  PutBe32(header.data() + 22, static_cast<uint32_t>(file.frames));
  PutBe16(header.data() + 26, 16);
  // 48000 as an 80-bit extended value.
  const uint8_t rate[10] = {0x40, 0x0E, 0xBB, 0x80, 0, 0, 0, 0, 0, 0};
  std::memcpy(header.data() + 28, rate, sizeof rate);
  std::memcpy(header.data() + 38, "SSND", 4);
  PutBe32(header.data() + 42, static_cast<uint32_t>(8 + dataBytes));
  file.dataOffset = header.size();

  Fd fd(path, O_WRONLY | O_CREAT | O_TRUNC);
  // Growing the file with ftruncate makes the rest read as zeros, which is the silence, without
  // writing it.
  if (::write(fd.get(), header.data(), header.size()) != static_cast<ssize_t>(header.size()) ||
      ::ftruncate(fd.get(), static_cast<off_t>(file.dataOffset + dataBytes)) != 0) {
    throw std::runtime_error("cannot write " + path.string());
  }
  return file;
}

void WarmPageCache(const std::filesystem::path& path) {
  Fd fd(path, O_RDONLY);
  std::vector<char> buffer(1 << 20);
  while (::read(fd.get(), buffer.data(), buffer.size()) > 0) {
  }
}

}  // namespace bench
