#include "audio/parse_header.h"

#include "aiff/aiff_layout.h"
#include "aiff/chunk_reader.h"
#include "aiff/comm_chunk.h"

#include <cmath>
#include <limits>

namespace {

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
    case 1:
      type = SampleType::Int8;
      return true;
    case 2:
      type = SampleType::Int16BE;
      return true;
    case 3:
      type = SampleType::Int24BE;
      return true;
    case 4:
      type = SampleType::Int32BE;
      return true;
    default:
      type = SampleType::Other;
      return false;
  }
}

}  // namespace

Result ParseHeader(ZUT::File& file, AudioHandler& handler, HeaderReport& report) {
  const uint32_t formType = aiff::ReadFormType(file);
  uint8_t image[aiff::comm::kImageSize] = {};
  const aiff::CommonChunk common = aiff::LocateCommonChunk(file, image);
  aiff::CommChunk comm;
  // Refused before anything is written: no COMM chunk, a failed read, or one
  // whose fields are missing or describe frames of nothing.
  if (common.result < 0 || !common.found ||
      aiff::DecodeComm(formType, image, common.imageBytes, comm) != aiff::CommFault::None) {
    return Result::FileUnreadable;
  }

  handler.totalFrames = comm.numSampleFrames;
  report.sampleRate = NarrowRate(comm.sampleRate);
  handler.bytesPerSample = comm.sampleBytes;
  const auto channels = static_cast<uint32_t>(comm.numChannels);
  handler.SetChannels(channels, channels);

  SampleType reported = SampleType::Other;
  switch (comm.compression) {
    case aiff::Compression::Float32:
      handler.sampleType = reported = SampleType::Float32BE;
      break;
    case aiff::Compression::None:
      if (PcmSampleType(handler.bytesPerSample, reported)) handler.sampleType = reported;
      break;
    case aiff::Compression::Unsupported:
      return Result::UnsupportedCompression;
    case aiff::Compression::UnknownForm:
      return Result::FileUnreadable;
  }
  report.sampleType = reported;

  // Frames need sound data to be read from: a failed search, or none found,
  // leaves none, and the header bytes must never pass for samples. A file of
  // no frames needs none.
  const int32_t dataOffset = aiff::FindSoundDataOffset(file);
  if (dataOffset < 0 || (dataOffset == 0 && comm.numSampleFrames != 0)) {
    return Result::FileUnreadable;
  }
  handler.dataOffset = dataOffset;
  handler.SetUpBlocks(comm);
  return Result::NoError;
}
