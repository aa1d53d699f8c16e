/*
 * Builds a float WAV header and streams interleaved samples after it. The constructor writes a
 * header for 0 frames to the temporary path, Append adds samples and counts frames, and Finish
 * overwrites the header with the real sizes before committing the output. That works because the
 * header's length depends on the channel count alone, not on the frames. WavHeader also serves as
 * the limit check before each block.
 */
#include "tools/hvxhost/wav_writer.h"

#include "tools/hvxhost/errors.h"

#include <cmath>
#include <cstring>
#include <string>

namespace hvxhost {

namespace {

constexpr uint16_t kFormatIeeeFloat = 3;
constexpr uint16_t kFormatExtensible = 0xFFFE;
constexpr uint32_t kBytesPerSample = 4;
// KSDATAFORMAT_SUBTYPE_IEEE_FLOAT: the format tag 3 followed by the fixed tail
// every sub-format GUID shares.
constexpr uint8_t kFloatSubFormat[16] = {0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                         0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

void Put16(std::vector<uint8_t>& out, uint16_t value) {
  out.push_back(static_cast<uint8_t>(value & 0xFFu));
  out.push_back(static_cast<uint8_t>(value >> 8));
}

// Shifting puts the low byte first whatever the byte order of the machine.
void Put32(std::vector<uint8_t>& out, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) {
    out.push_back(static_cast<uint8_t>((value >> shift) & 0xFFu));
  }
}

// The array type admits only four-character literals; the fifth element is the terminator, which
// is not written.
void PutTag(std::vector<uint8_t>& out, const char (&tag)[5]) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(tag[i]));
}

}  // namespace

std::vector<uint8_t> WavHeader(uint32_t channels, double sampleRate, uint64_t frames) {
  if (channels == 0 || channels > 0xFFFFu) {
    throw Failure("a WAV file cannot hold " + std::to_string(channels) + " channels");
  }
  const double rounded = std::nearbyint(sampleRate);
  // Written as a negated range so that a NaN rate, which fails every comparison, is refused too.
  if (!(rounded >= 1.0 && rounded <= 4294967295.0)) {
    throw Failure("a WAV file cannot carry the sample rate " + std::to_string(sampleRate));
  }
  const bool extensible = channels > 2;
  const uint32_t fmtSize = extensible ? 40 : 18;
  // RIFF and WAVE take 12 bytes, then come the fmt chunk, the fact chunk and the data chunk's own
  // 8: 58 bytes in all for one or two channels, 80 for more.
  const uint32_t headerSize = 12 + (8 + fmtSize) + (8 + 4) + 8;
  const uint64_t frameBytes = uint64_t{channels} * kBytesPerSample;
  // The RIFF size leaves out its own first 8 bytes but counts the rest of the header. For stereo
  // that gives (4294967295 - 50) / 8 = 536870905 frames. Dividing here, rather than multiplying
  // `frames`, keeps the check itself from overflowing.
  const uint64_t maxFrames = (0xFFFFFFFFull - (headerSize - 8)) / frameBytes;
  if (frames > maxFrames) {
    throw Failure("a WAV file cannot hold " + std::to_string(frames) + " frames of " +
                  std::to_string(channels) + " channels (4 GiB limit)");
  }
  const auto dataSize = static_cast<uint32_t>(frames * frameBytes);
  const auto blockAlign = static_cast<uint16_t>(frameBytes);

  std::vector<uint8_t> out;
  PutTag(out, "RIFF");
  Put32(out, headerSize - 8 + dataSize);
  PutTag(out, "WAVE");
  PutTag(out, "fmt ");
  Put32(out, fmtSize);
  Put16(out, extensible ? kFormatExtensible : kFormatIeeeFloat);
  Put16(out, static_cast<uint16_t>(channels));
  Put32(out, static_cast<uint32_t>(rounded));
  Put32(out, static_cast<uint32_t>(static_cast<uint64_t>(rounded) * frameBytes));
  Put16(out, blockAlign);
  Put16(out, 32);
  if (extensible) {
    Put16(out, 22);  // size of the extension
    Put16(out, 32);  // valid bits per sample
    Put32(out, 0);   // no speaker positions: the source names none
    for (uint8_t byte : kFloatSubFormat) out.push_back(byte);
  } else {
    Put16(out, 0);  // no extension
  }
  PutTag(out, "fact");
  Put32(out, 4);
  Put32(out, static_cast<uint32_t>(frames));
  PutTag(out, "data");
  Put32(out, dataSize);
  return out;
}

WavWriter::WavWriter(std::filesystem::path path, uint32_t channels, double sampleRate)
    : output_(std::move(path)), channels_(channels), sampleRate_(sampleRate) {
  // Made before the stream is opened, so an unusable channel count or rate throws first.
  const std::vector<uint8_t> header = WavHeader(channels_, sampleRate_, 0);
  stream_.open(output_.temporary(), std::ios::binary | std::ios::trunc);
  if (!stream_) throw Failure(output_.destination().string() + ": cannot create");
  stream_.write(reinterpret_cast<const char*>(header.data()),
                static_cast<std::streamsize>(header.size()));
}

void WavWriter::Append(const float* const* channels, uint32_t frames) {
  // The returned header is dropped; a throw here leaves the stream and frames_ as they were.
  WavHeader(channels_, sampleRate_, frames_ + frames);  // refuses what would not fit
  interleaved_.resize(size_t{frames} * channels_ * kBytesPerSample);
  uint8_t* out = interleaved_.data();
  for (uint32_t f = 0; f < frames; ++f) {
    for (uint32_t c = 0; c < channels_; ++c) {
      uint32_t bits;
      // Copies the bit pattern without conversion, so the sign of a zero survives.
      std::memcpy(&bits, channels[c] + f, sizeof bits);
      for (int shift = 0; shift < 32; shift += 8) {
        *out++ = static_cast<uint8_t>((bits >> shift) & 0xFFu);
      }
    }
  }
  stream_.write(reinterpret_cast<const char*>(interleaved_.data()),
                static_cast<std::streamsize>(interleaved_.size()));
  frames_ += frames;
}

void WavWriter::Finish() {
  const std::vector<uint8_t> header = WavHeader(channels_, sampleRate_, frames_);
  stream_.seekp(0);
  stream_.write(reinterpret_cast<const char*>(header.data()),
                static_cast<std::streamsize>(header.size()));
  stream_.close();
  // A stream's failure state persists, so this one test also covers earlier writes in Append and
  // the flush done by close; Commit is reached only when all of them succeeded.
  if (stream_.fail()) throw Failure(output_.destination().string() + ": cannot write");
  output_.Commit();
}

}  // namespace hvxhost
