// The reading benchmarks of one file, side by side: the plug-in, libsndfile
// with a deinterleave into the same buffers, and the read pattern alone. A
// whole import goes in requests of 65536 frames beside a bare pread of the
// plug-in's blocks and the floor, that read plus writing the output floats;
// short requests go at uniformly drawn frames and scrubbing (each a little
// before or after the last) beside a bare seek and read of exactly the
// bytes they need, and beside the best reader that the host's file service
// allows: a seek and a read through ZUT::File and the plug-in's conversion.
#pragma once

#include "bench/bench_files.h"
#include "bench/plugin_file.h"
#include "bench/register.h"
#include "audio/convert/converter.h"
#include "driver/plugin_library.h"
#include "host/zut_file.h"

#include <sndfile.h>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace bench {

inline constexpr uint32_t kRequestFrames = 65536;
// Short requests: their sizes, and the requests of one iteration.
inline constexpr uint32_t kRandomSizes[] = {64, 256, 1024, 4096};
inline constexpr uint32_t kRandomFrames = 4096;  // the largest
inline constexpr uint32_t kRandomRequests = 256;
// Where short requests start: "random" uniformly drawn, "scrub" each a
// little after or before the last.
inline constexpr const char* kPatterns[] = {"random", "scrub"};

// Per-channel float buffers, the way a host hands them over.
struct ChannelBuffers {
  ChannelBuffers(uint32_t channels, uint64_t frames);
  std::vector<std::vector<float>> storage;
  std::vector<float*> pointers;
};

// Everything the benchmarks of one file use, set up before timing starts.
struct FileBench {
  FileBench(const Format& format, AudioFile file, const driver::PluginLibrary* plugin);
  ~FileBench();
  FileBench(const FileBench&) = delete;
  FileBench& operator=(const FileBench&) = delete;

  // The start frames of `pattern` for requests of `frames` frames.
  const std::vector<int64_t>& Starts(const std::string& pattern, uint32_t frames) const;

  Format format;
  AudioFile file;
  uint32_t outputChannels;                 // delivered: at most six
  uint32_t blockBytes;                     // the plug-in's block: whole frames in 32768 bytes
  std::unique_ptr<PluginFile> pluginFile;  // null when the plug-in cannot read yet
  SNDFILE* sndfile = nullptr;
  int fd = -1;
  ZUT::File hostFile;              // the same file through the host's file service
  Converter converter;             // the plug-in's conversion of its frames
  ChannelBuffers pieces;           // one request of kRequestFrames
  ChannelBuffers randomPieces;     // one short request, of kRandomFrames at most
  std::vector<float> interleaved;  // libsndfile's side of one request
  std::vector<int64_t> randomStarts;
  std::vector<std::vector<int64_t>> scrubStarts;  // one list per size of kRandomSizes
};

// Adds the benchmarks of `bench`, named "<key>/<what>": plugin, sndfile,
// pread, floor, and <method>_<pattern><frames> for plugin, sndfile, seekread
// and zutfile.
void AddReadBenchmarks(FileBench& bench, BenchmarkList& list);

// Compares the plug-in's whole-file delivery with libsndfile's reading;
// answers the number of samples whose bits differ.
uint64_t CountMismatches(FileBench& bench);

}  // namespace bench
