// A second reading of a file's samples, straight from its bytes in memory and
// apart from the plug-in's reader: where the first SSND chunk's data starts,
// and what each stored sample decodes to. The import target holds every
// delivered sample against it, so that bytes from outside the sound data
// (the headers of a file without SSND, say) cannot pass as audio.
#pragma once

#include "aiff/aiff_layout.h"
#include "fuzz/fuzz_support.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>

namespace fuzz {

class ReferenceDecoder {
 public:
  ReferenceDecoder(const uint8_t* file, size_t size) : file_(file), size_(size) {
    const uint32_t comm = WalkInMemory(file, size, aiff::kComm, aiff::chunk::kHeaderSize);
    if (comm != 0 && uint64_t{comm} + aiff::comm::kSampleSize + 2 <= size) {
      const uint8_t* fields = file + comm;
      commRead_ = true;
      channels_ = static_cast<int16_t>(aiff::be16(fields + aiff::comm::kNumChannels));
      frames_ = aiff::be32(fields + aiff::comm::kNumSampleFrames);
      bits_ = static_cast<int16_t>(aiff::be16(fields + aiff::comm::kSampleSize));
    }
    const uint32_t ssnd = WalkInMemory(file, size, aiff::kSsnd, aiff::ssnd::kImageSize);
    if (ssnd != 0) {
      dataOffset_ =
          uint64_t{ssnd} + aiff::ssnd::kImageSize + aiff::be32(file + ssnd + aiff::ssnd::kOffset);
    }
  }

  // Whether an SSND chunk whose header and offset field can be read was found.
  bool HasSoundData() const { return dataOffset_ != 0; }

  // Whether no walk, however little it reads at a chunk start, meets an SSND
  // chunk: a file no reader or copy can take sound data from.
  bool NoSoundChunk() const {
    return !HasSoundData() &&
           WalkInMemory(file_, size_, aiff::kSsnd, aiff::chunk::kHeaderSize) == 0;
  }

  // Takes the sample type a description reported; false where it or the
  // first COMM chunk's fields disagree with the description, `why` saying how.
  bool Describe(uint32_t sampleType, const char*& why) {
    sampleType_ = sampleType;
    sampleBytes_ = WidthOf(sampleType);
    why = "no COMM chunk, or its fields cut off, in a described file";
    if (!commRead_) return false;
    why = "a described file without channels";
    if (channels_ <= 0) return false;
    why = "the reported sample type disagrees with the COMM chunk";
    if (sampleType == kFloat32BE) return aiff::be32(file_ + aiff::form::kFormType) == aiff::kAifc;
    return sampleBytes_ == 0 || (bits_ > 0 && static_cast<uint32_t>(bits_ + 7) / 8 == sampleBytes_);
  }

  // The first COMM chunk's fields, where they can be read.
  bool commRead() const { return commRead_; }
  int32_t channels() const { return channels_; }
  uint32_t frames() const { return frames_; }
  // Whether the samples are of a width the plug-in decodes.
  bool Decodable() const { return sampleBytes_ != 0; }

  // The bits of stored channel `channel` of frame `frame`, or nullopt when
  // any byte of that frame lies past the end of the file.
  std::optional<uint32_t> SampleBits(int64_t frame, int32_t channel) const {
    const uint64_t frameBytes = uint64_t{sampleBytes_} * static_cast<uint64_t>(channels_);
    const uint64_t at = dataOffset_ + static_cast<uint64_t>(frame) * frameBytes;
    if (at + frameBytes > size_) return std::nullopt;
    const uint8_t* p = file_ + at + static_cast<uint64_t>(channel) * sampleBytes_;
    float value = 0.0f;
    switch (sampleType_) {
      case kInt8:
        value = Scaled(static_cast<int8_t>(p[0]), 7);
        break;
      case kInt16BE:
        value = Scaled(static_cast<int16_t>(p[0] << 8 | p[1]), 15);
        break;
      case kInt24BE:
        // The top byte carries the sign.
        value = Scaled((static_cast<int8_t>(p[0]) * 65536) | (p[1] << 8) | p[2], 23);
        break;
      case kInt32BE:
        value = Scaled(static_cast<int32_t>(aiff::be32(p)), 31);
        break;
      default: {
        uint32_t bits = aiff::be32(p);
        std::memcpy(&value, &bits, sizeof value);
      }
    }
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
  }

 private:
  static constexpr uint32_t kInt8 = 1, kInt16BE = 8, kInt24BE = 9, kInt32BE = 10, kFloat32BE = 11;

  static uint32_t WidthOf(uint32_t sampleType) {
    switch (sampleType) {
      case kInt8:
        return 1;
      case kInt16BE:
        return 2;
      case kInt24BE:
        return 3;
      case kInt32BE:
      case kFloat32BE:
        return 4;
      default:
        return 0;
    }
  }

  // value / 2^bits, rounded once to the nearest float.
  static float Scaled(int32_t value, int bits) {
    return static_cast<float>(std::ldexp(static_cast<double>(value), -bits));
  }

  const uint8_t* file_;
  size_t size_;
  uint64_t dataOffset_ = 0;
  bool commRead_ = false;
  int32_t channels_ = 0;
  uint32_t frames_ = 0;
  int bits_ = 0;
  uint32_t sampleType_ = 0;
  uint32_t sampleBytes_ = 0;
};

}  // namespace fuzz
