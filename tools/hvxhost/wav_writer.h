// 32-bit float WAV files: WAVE_FORMAT_IEEE_FLOAT for one or two channels,
// WAVE_FORMAT_EXTENSIBLE (float sub-format, no speaker assignment) for more,
// each with a fact chunk; little-endian throughout.
#pragma once

#include "tools/hvxhost/audio_stream.h"
#include "tools/hvxhost/output_file.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

namespace hvxhost {

// Every byte before the samples of a file of `frames` frames. Throws a
// Failure when the sizes do not fit the format's 32-bit fields or the rate is
// not one a WAV file can carry (a whole number from 1 to 4294967295 after
// rounding).
std::vector<uint8_t> WavHeader(uint32_t channels, double sampleRate, uint64_t frames);

// Writes the frames it is given, then the final sizes, and only then puts the
// file at its path.
class WavWriter {
 public:
  WavWriter(std::filesystem::path path, uint32_t channels, double sampleRate);
  // `channels` holds one pointer per channel of the file, each to `frames`
  // samples.
  void Append(const float* const* channels, uint32_t frames);
  void Finish();

 private:
  OutputFile output_;
  std::ofstream stream_;
  uint32_t channels_;
  double sampleRate_;
  uint64_t frames_ = 0;
  std::vector<uint8_t> interleaved_;
};

}  // namespace hvxhost
