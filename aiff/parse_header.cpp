#include "aiff/parse_header.h"

#include "aiff/aiff_layout.h"
#include "aiff/big_endian.h"
#include "aiff/chunk_reader.h"
#include "aiff/sample_width.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace {

using namespace aiff;

// No block has been loaded yet.
constexpr int64_t kNoBlockYet = 2147483647;

// Image bytes that the header's fields occupy: up to the sample rate, and up
// to the compression type when an AIFF-C chunk carries one.
uint32_t CommBytesUsed(uint32_t formType, uint32_t ckSize) {
  if (formType == kAifc && ckSize != comm::kPlainCkSize) {
    return comm::kCompressionType + comm::kCompressionTypeSize;
  }
  return comm::kSampleRate + comm::kSampleRateSize;
}

// Rounded to the nearest float. Past the float range the language leaves the
// conversion undefined, so from halfway beyond the largest float on the rate
// becomes infinite, as rounding to nearest makes it.
float NarrowRate(double rate) {
  constexpr double kFloatOverflow = 0x1.ffffffp127;
  if (std::fabs(rate) >= kFloatOverflow) {
    return rate < 0 ? -std::numeric_limits<float>::infinity()
                    : std::numeric_limits<float>::infinity();
  }
  return static_cast<float>(rate);
}

// Integer samples of 1 to 4 bytes; any other width is reported as Other and
// left undecoded.
bool PcmSampleType(uint32_t bytesPerSample, SampleType& type) {
  switch (bytesPerSample) {
    case 1: type = SampleType::Int8; return true;
    case 2: type = SampleType::Int16BE; return true;
    case 3: type = SampleType::Int24BE; return true;
    case 4: type = SampleType::Int32BE; return true;
    default: type = SampleType::Other; return false;
  }
}

}  // namespace

Result ParseHeader(ZUT::File& file, AudioHandler& handler, void* sampleRate, void* sampleType,
                   uint8_t* commImage) {
  const uint32_t formType = ReadFormType(file);
  const CommonChunk common = LocateCommonChunk(file, commImage);
  if (common.result < 0 || !common.found) return Result::FileUnreadable;
  // A chunk cut short by the end of the file must still hold every field read.
  if (common.imageBytes < CommBytesUsed(formType, be32(commImage + chunk::kCkSize))) {
    return Result::FileUnreadable;
  }
  const auto channels = static_cast<int16_t>(be16(commImage + comm::kNumChannels));
  const auto sampleSize = static_cast<int16_t>(be16(commImage + comm::kSampleSize));
  // Nothing can be built from such frames; refused before anything is written.
  if (channels <= 0 || sampleSize <= 0) return Result::FileUnreadable;

  handler.totalFrames = be32(commImage + comm::kNumSampleFrames);
  const float rate = NarrowRate(ExtendedToDouble(commImage + comm::kSampleRate));
  std::memcpy(sampleRate, &rate, sizeof rate);
  handler.bytesPerSample = StoredSampleBytes(sampleSize, false);
  handler.SetChannels(static_cast<uint32_t>(channels), static_cast<uint32_t>(channels));

  SampleType reported = SampleType::Other;
  const uint32_t compression = be32(commImage + comm::kCompressionType);
  if (formType == kAifc && compression == kFl32) {
    handler.bytesPerSample = StoredSampleBytes(sampleSize, true);
    handler.sampleType = reported = SampleType::Float32BE;
  } else if (formType == kAiff ||
             (formType == kAifc && (compression == 0 || compression == kNone))) {
    if (PcmSampleType(handler.bytesPerSample, reported)) handler.sampleType = reported;
  } else if (formType == kAifc) {
    return Result::UnsupportedCompression;
  } else {
    return Result::FileUnreadable;
  }
  std::memcpy(sampleType, &reported, sizeof reported);

  handler.rawBlock.resize(kBlockBytes);
  handler.blockStart = kNoBlockYet;
  handler.position = -1;
  // At least 1 byte and 1 channel, at most 4096 bytes by 32767 channels: the
  // frame size neither is 0 nor overflows.
  const uint32_t frameBytes = handler.sourceChannels * handler.bytesPerSample;
  handler.blockFrames = kBlockBytes / frameBytes;
  handler.blockSamples = handler.blockFrames * handler.sourceChannels;
  handler.dataOffset = FindSoundDataOffset(file);
  return Result::NoError;
}
