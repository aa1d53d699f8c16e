// 32-bit float WAV files: WAVE_FORMAT_IEEE_FLOAT for one or two channels,
// WAVE_FORMAT_EXTENSIBLE (float sub-format) with the standard speaker
// positions for three to eight, each with a fact chunk; little-endian
// throughout. Every size is known before the first sample, so the header
// goes first and the file streams to a pipe as well as to a disk.
#pragma once

#include "tools/hvxhost/output/output_file.h"
#include "tools/hvxhost/host_view/audio_stream.h"

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <vector>

namespace hvxhost {

// The speaker positions of WAVE_FORMAT_EXTENSIBLE for a file of `channels`
// channels: 3 FL FR FC, 4 quad, 5 and 6 the 5.0 and 5.1 layouts, 7 6.1, 8 7.1;
// 0, no positions, for more (and for one or two, which carry no mask).
uint32_t ChannelMask(uint32_t channels);

// Every byte before the samples of a file of `frames` frames. Throws a
// Failure when the sizes do not fit the format's 32-bit fields (a file of
// 4 GiB or more) or the rate is not one a WAV file can carry (a whole number
// from 1 to 4294967295 after rounding).
std::vector<uint8_t> WavHeader(uint32_t channels, double sampleRate, uint64_t frames);

// Writes the header of a file of `frames` frames, then the frames it is
// given; Finish commits the output. A WAV file that cannot hold the frames is
// refused before anything is written.
class WavWriter {
 public:
  WavWriter(OutputFile& output, uint32_t channels, double sampleRate, uint64_t frames);
  // `channels` holds one pointer per channel of the file, each to `frames`
  // samples.
  void Append(const float* const* channels, uint32_t frames);
  // Throws a Failure unless exactly the frames of the header came.
  void Finish();

 private:
  OutputFile& output_;
  std::ostream& stream_;
  uint32_t channels_;
  uint64_t expected_;
  uint64_t frames_ = 0;
  std::vector<uint8_t> interleaved_;
};

}  // namespace hvxhost
