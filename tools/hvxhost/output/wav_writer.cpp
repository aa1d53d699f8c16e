/*
 * Builds the header of a float WAV file and streams interleaved samples after it. The WavWriter
 * constructor gets the header from WavHeader, which throws when the format cannot hold the sizes,
 * and writes it; Append then adds blocks of frames, and Finish commits the output. The frame count
 * given at construction ties these together: the header announces it, Append refuses to pass it
 * and Finish refuses to fall short of it.
 */
#include "tools/hvxhost/output/wav_writer.h"

#include "tools/hvxhost/cli/errors.h"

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

void Put32(std::vector<uint8_t>& out, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) {
    out.push_back(static_cast<uint8_t>((value >> shift) & 0xFFu));
  }
}

// The array type admits only literals of four characters; their terminating null is not written.
void PutTag(std::vector<uint8_t>& out, const char (&tag)[5]) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(tag[i]));
}

}  // namespace

uint32_t ChannelMask(uint32_t channels) {
  // Bits: 0 FL, 1 FR, 2 FC, 3 LFE, 4 BL, 5 BR, 8 BC, 9 SL, 10 SR.
  switch (channels) {
    case 3:
      return 0x7;
    case 4:
      return 0x33;
    case 5:
      return 0x37;
    case 6:
      return 0x3F;
    case 7:
      // 0x70F sets bits 0 to 3 and 8 to 10: the single back centre takes the place of the back
      // pair that eight channels have.
      return 0x70F;
    case 8:
      return 0x63F;
    default:
      return 0;
  }
}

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
  // 16 bytes of basic fields and a 2-byte extension size make 18; the extension's 22 bytes (valid
  // bits 2, mask 4, sub-format 16) make 40.
  const uint32_t fmtSize = extensible ? 40 : 18;
  // RIFF and WAVE, the fmt chunk, the fact chunk, then the data chunk's tag and size: 58 bytes, or
  // 80 when extensible. It must match what is written below.
  const uint32_t headerSize = 12 + (8 + fmtSize) + (8 + 4) + 8;
  const uint64_t frameBytes = uint64_t{channels} * kBytesPerSample;
  // The RIFF size counts all but the file's first 8 bytes, so the rest of the header shares the
  // 32-bit limit with the samples. For stereo that leaves (4294967295 - 50) / 8 = 536870905
  // frames.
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
    Put32(out, ChannelMask(channels));
    for (uint8_t byte : kFloatSubFormat) out.push_back(byte);
  } else {
    Put16(out, 0);  // no extension
  }
  PutTag(out, "fact");
  Put32(out, 4);
  // Frames, not samples over all channels; the limit above keeps the count within 32 bits.
  Put32(out, static_cast<uint32_t>(frames));
  PutTag(out, "data");
  Put32(out, dataSize);
  return out;
}

namespace {

// The header first, so that a WAV file that cannot be is refused before the
// output is opened.
std::ostream& WriteHeader(OutputFile& output, const std::vector<uint8_t>& header) {
  std::ostream& stream = output.Stream();
  stream.write(reinterpret_cast<const char*>(header.data()),
               static_cast<std::streamsize>(header.size()));
  return stream;
}

}  // namespace

WavWriter::WavWriter(OutputFile& output, uint32_t channels, double sampleRate, uint64_t frames)
    : output_(output),
      stream_(WriteHeader(output, WavHeader(channels, sampleRate, frames))),
      channels_(channels),
      expected_(frames) {}

void WavWriter::Append(const float* const* channels, uint32_t frames) {
  // Checked before anything is written, so a block that would pass the announced count is refused
  // whole.
  if (frames_ + frames > expected_) {
    throw Failure(output_.shown() + ": more frames than the WAV header announced");
  }
  interleaved_.resize(size_t{frames} * channels_ * kBytesPerSample);
  uint8_t* out = interleaved_.data();
  for (uint32_t f = 0; f < frames; ++f) {
    for (uint32_t c = 0; c < channels_; ++c) {
      uint32_t bits;
      // Copies the float's bit pattern, then sends its low byte first whatever the host's byte
      // order: 1.0f is 0x3F800000 and goes out as 00 00 80 3F.
      std::memcpy(&bits, channels[c] + f, sizeof bits);
      for (int shift = 0; shift < 32; shift += 8) {
        *out++ = static_cast<uint8_t>((bits >> shift) & 0xFFu);
      }
    }
  }
  stream_.write(reinterpret_cast<const char*>(interleaved_.data()),
                static_cast<std::streamsize>(interleaved_.size()));
  // The stream keeps its error state, so a header that failed to write is noticed here as well.
  if (!stream_) throw Failure(output_.CannotWrite());
  frames_ += frames;
}

void WavWriter::Finish() {
  if (frames_ != expected_) {
    throw Failure(output_.shown() + ": " + std::to_string(frames_) + " frames came of the " +
                  std::to_string(expected_) + " the WAV header announced");
  }
  output_.Commit();
}

}  // namespace hvxhost
