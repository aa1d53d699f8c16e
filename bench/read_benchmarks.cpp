#include "bench/read_benchmarks.h"

#include "bench/register.h"

#include <fcntl.h>
#include <unistd.h>
#include <algorithm>
#include <cstring>
#include <random>
#include <stdexcept>

namespace bench {
namespace {

constexpr uint32_t kBlockBytes = 32768;

// Spreads `frames` interleaved frames of `sourceChannels` over the first
// channels of `out`, each written from element `at` on.
void Deinterleave(const float* in, uint64_t frames, uint32_t sourceChannels,
                  const std::vector<float*>& out, uint64_t at) {
  for (size_t c = 0; c < out.size(); ++c) {
    float* destination = out[c] + at;
    for (uint64_t f = 0; f < frames; ++f) destination[f] = in[f * sourceChannels + c];
  }
}

bool SndfileRead(FileBench& b, uint64_t frames) {
  const auto wanted = static_cast<sf_count_t>(frames);
  return sf_readf_float(b.sndfile, b.interleaved.data(), wanted) == wanted;
}

// Whether ImportAudio succeeded; otherwise the run stops with its result.
bool Succeeded(benchmark::State& state, int32_t result) {
  if (result != 0) state.SkipWithError(("ImportAudio answered " + std::to_string(result)).c_str());
  return result == 0;
}

void Finish(benchmark::State& state, uint64_t bytesPerIteration) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(bytesPerIteration));
}

void PluginRequests(benchmark::State& state, FileBench& b) {
  for (auto _ : state) {
    for (uint64_t start = 0; start < b.file.frames; start += kRequestFrames) {
      const auto count =
          static_cast<uint32_t>(std::min<uint64_t>(kRequestFrames, b.file.frames - start));
      const int32_t result =
          b.pluginFile->Import(static_cast<int64_t>(start), count, b.pieces.pointers.data());
      if (!Succeeded(state, result)) return;
      benchmark::ClobberMemory();
    }
  }
  Finish(state, b.file.SampleBytes());
}

void PluginWhole(benchmark::State& state, FileBench& b) {
  for (auto _ : state) {
    const int32_t result =
        b.pluginFile->Import(0, static_cast<uint32_t>(b.file.frames), b.whole.pointers.data());
    if (!Succeeded(state, result)) return;
    benchmark::ClobberMemory();
  }
  Finish(state, b.file.SampleBytes());
}

// libsndfile's reading in requests of kRequestFrames; `whole` chooses the
// whole-file buffers over one request's.
void SndfileRequests(benchmark::State& state, FileBench& b, bool whole) {
  for (auto _ : state) {
    sf_seek(b.sndfile, 0, SEEK_SET);
    for (uint64_t start = 0; start < b.file.frames; start += kRequestFrames) {
      const uint64_t count = std::min<uint64_t>(kRequestFrames, b.file.frames - start);
      if (!SndfileRead(b, count)) return state.SkipWithError("sf_readf_float came short");
      if (whole) {
        Deinterleave(b.interleaved.data(), count, b.file.channels, b.whole.pointers, start);
      } else {
        Deinterleave(b.interleaved.data(), count, b.file.channels, b.pieces.pointers, 0);
      }
      benchmark::ClobberMemory();
    }
  }
  Finish(state, b.file.SampleBytes());
}

// The plug-in's reads without its work: one seek and one read per block.
void ReadBlocks(benchmark::State& state, FileBench& b) {
  std::vector<uint8_t> block(kBlockBytes);
  for (auto _ : state) {
    for (uint64_t at = 0; at < b.file.SampleBytes(); at += b.blockBytes) {
      const size_t size =
          static_cast<size_t>(std::min<uint64_t>(b.blockBytes, b.file.SampleBytes() - at));
      if (::lseek(b.fd, static_cast<off_t>(b.file.dataOffset + at), SEEK_SET) < 0 ||
          ::read(b.fd, block.data(), size) != static_cast<ssize_t>(size)) {
        return state.SkipWithError("read failed");
      }
      benchmark::ClobberMemory();
    }
  }
  Finish(state, b.file.SampleBytes());
}

void ReadWhole(benchmark::State& state, FileBench& b, std::vector<uint8_t>& buffer) {
  for (auto _ : state) {
    uint64_t done = 0;
    while (done < b.file.SampleBytes()) {
      const ssize_t n = ::pread(b.fd, buffer.data() + done, b.file.SampleBytes() - done,
                                static_cast<off_t>(b.file.dataOffset + done));
      if (n <= 0) return state.SkipWithError("read failed");
      done += static_cast<uint64_t>(n);
    }
    benchmark::ClobberMemory();
  }
  Finish(state, b.file.SampleBytes());
}

void PluginRandom(benchmark::State& state, FileBench& b, uint32_t frames) {
  size_t next = 0;
  for (auto _ : state) {
    for (uint32_t i = 0; i < kRandomRequests; ++i, next = (next + 1) % b.randomStarts.size()) {
      const int32_t result =
          b.pluginFile->Import(b.randomStarts[next], frames, b.randomPieces.pointers.data());
      if (!Succeeded(state, result)) return;
      benchmark::ClobberMemory();
    }
  }
  Finish(state, uint64_t{kRandomRequests} * frames * b.file.frameBytes);
}

void SndfileRandom(benchmark::State& state, FileBench& b, uint32_t frames) {
  size_t next = 0;
  for (auto _ : state) {
    for (uint32_t i = 0; i < kRandomRequests; ++i, next = (next + 1) % b.randomStarts.size()) {
      if (sf_seek(b.sndfile, b.randomStarts[next], SEEK_SET) < 0 || !SndfileRead(b, frames)) {
        return state.SkipWithError("libsndfile could not read");
      }
      Deinterleave(b.interleaved.data(), frames, b.file.channels, b.randomPieces.pointers, 0);
      benchmark::ClobberMemory();
    }
  }
  Finish(state, uint64_t{kRandomRequests} * frames * b.file.frameBytes);
}

// One buffer of the largest file's size serves every whole read.
std::vector<uint8_t>& WholeReadBuffer(uint64_t size) {
  static std::vector<uint8_t> buffer;
  if (buffer.size() < size) buffer.assign(size, 0);
  return buffer;
}

}  // namespace

ChannelBuffers::ChannelBuffers(uint32_t channels, uint64_t frames)
    : storage(channels, std::vector<float>(frames, 0.0f)) {
  for (auto& channel : storage) pointers.push_back(channel.data());
}

FileBench::FileBench(const Format& fmt, AudioFile audio, const driver::PluginLibrary* plugin)
    : format(fmt),
      file(std::move(audio)),
      outputChannels(std::min(file.channels, 6u)),
      blockBytes(kBlockBytes / file.frameBytes * file.frameBytes),
      pieces(outputChannels, kRequestFrames),
      whole(outputChannels, file.frames),
      randomPieces(outputChannels, kRandomFrames),
      interleaved(uint64_t{kRequestFrames} * file.channels) {
  if (plugin != nullptr) {
    pluginFile = std::make_unique<PluginFile>(plugin->Entry(), file.path);
    if (pluginFile->Status() != 0) {
      throw std::runtime_error("the plug-in cannot open " + file.path.string() + ": result " +
                               std::to_string(pluginFile->Status()));
    }
    if (pluginFile->OutputChannels() != outputChannels ||
        pluginFile->Frames() != static_cast<int64_t>(file.frames)) {
      throw std::runtime_error("the plug-in reports other channels or frames for " +
                               file.path.string());
    }
  }
  SF_INFO info{};
  sndfile = sf_open(file.path.c_str(), SFM_READ, &info);
  if (sndfile == nullptr || static_cast<uint64_t>(info.frames) != file.frames) {
    throw std::runtime_error("libsndfile cannot read " + file.path.string());
  }
  fd = ::open(file.path.c_str(), O_RDONLY);
  if (fd < 0) throw std::runtime_error("cannot open " + file.path.string());
  std::mt19937_64 random(20240611);
  std::uniform_int_distribution<int64_t> start(0,
                                               static_cast<int64_t>(file.frames - kRandomFrames));
  for (int i = 0; i < 4096; ++i) randomStarts.push_back(start(random));
}

FileBench::~FileBench() {
  if (sndfile != nullptr) sf_close(sndfile);
  if (fd >= 0) ::close(fd);
}

void AddReadBenchmarks(FileBench& b, BenchmarkList& list) {
  const std::string key = b.format.key + "/";
  if (b.pluginFile) {
    Add(list, key + "plugin_requests", PluginRequests, std::ref(b));
    Add(list, key + "plugin_whole", PluginWhole, std::ref(b));
    for (uint32_t frames : kRandomSizes) {
      Add(list, key + "plugin_random" + std::to_string(frames), PluginRandom, std::ref(b), frames);
    }
  }
  Add(list, key + "sndfile_requests", SndfileRequests, std::ref(b), false);
  Add(list, key + "sndfile_whole", SndfileRequests, std::ref(b), true);
  for (uint32_t frames : kRandomSizes) {
    Add(list, key + "sndfile_random" + std::to_string(frames), SndfileRandom, std::ref(b), frames);
  }
  Add(list, key + "read_blocks", ReadBlocks, std::ref(b));
  Add(list, key + "read_whole", ReadWhole, std::ref(b),
           std::ref(WholeReadBuffer(b.file.SampleBytes())));
}

uint64_t CountMismatches(FileBench& b) {
  uint64_t mismatches = 0;
  sf_seek(b.sndfile, 0, SEEK_SET);
  for (uint64_t start = 0; start < b.file.frames; start += kRequestFrames) {
    const auto count =
        static_cast<uint32_t>(std::min<uint64_t>(kRequestFrames, b.file.frames - start));
    if (b.pluginFile->Import(static_cast<int64_t>(start), count, b.pieces.pointers.data()) != 0 ||
        !SndfileRead(b, count)) {
      return b.file.frames * b.outputChannels;
    }
    for (uint32_t c = 0; c < b.outputChannels; ++c) {
      for (uint32_t f = 0; f < count; ++f) {
        mismatches += std::memcmp(&b.pieces.pointers[c][f],
                                  &b.interleaved[uint64_t{f} * b.file.channels + c], 4) != 0;
      }
    }
  }
  return mismatches;
}

}  // namespace bench
