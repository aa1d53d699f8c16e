/*
 * Times reading one audio file by several routes: the plug-in, libsndfile, plain system calls and
 * the host's file class. FileBench opens the file once for each route and prepares buffers and
 * start positions, so that the timed loops mostly read and convert. AddReadBenchmarks registers
 * whole-file passes and short requests at random or scrubbing positions, while CountMismatches
 * checks the plug-in's samples against libsndfile's. The benchmarks of a file share its buffers
 * and file positions, so they must run one at a time, and the FileBench must outlive them.
 */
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

// An upper limit; FileBench rounds it down to whole frames.
constexpr uint32_t kBlockBytes = 32768;

// Spreads `frames` interleaved frames of `sourceChannels` over the first
// channels of `out`, each written from element `at` on.
void Deinterleave(const float* in, uint64_t frames, uint32_t sourceChannels,
                  const std::vector<float*>& out, uint64_t at) {
  // `out` may have fewer channels than the source, and the rest are skipped. With 8 source
  // channels, frame 1 of channel 2 comes from in[1 * 8 + 2] = in[10].
  for (size_t c = 0; c < out.size(); ++c) {
    float* destination = out[c] + at;
    for (uint64_t f = 0; f < frames; ++f) destination[f] = in[f * sourceChannels + c];
  }
}

// Reads on from libsndfile's current position, so callers seek first. `interleaved` holds
// kRequestFrames frames, which `frames` must not exceed. A short read counts as failure.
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

// libsndfile's reading in requests of kRequestFrames.
void SndfileRequests(benchmark::State& state, FileBench& b) {
  for (auto _ : state) {
    // Each read moves libsndfile's position on, so every pass has to rewind; the plug-in's
    // requests name their start instead.
    sf_seek(b.sndfile, 0, SEEK_SET);
    for (uint64_t start = 0; start < b.file.frames; start += kRequestFrames) {
      const uint64_t count = std::min<uint64_t>(kRequestFrames, b.file.frames - start);
      if (!SndfileRead(b, count)) return state.SkipWithError("sf_readf_float came short");
      Deinterleave(b.interleaved.data(), count, b.file.channels, b.pieces.pointers, 0);
      benchmark::ClobberMemory();
    }
  }
  Finish(state, b.file.SampleBytes());
}

// The plug-in's blocks read with one pread each and nothing else; with
// `write`, each block's frames are also written as floats into the buffers
// of a request, as the plug-in must: the floor of a whole import.
void ReadBlocks(benchmark::State& state, FileBench& b, bool write) {
  std::vector<uint8_t> block(kBlockBytes);
  for (auto _ : state) {
    // Counts the frames of the whole pass so far, to place each block within the request buffers.
    uint64_t frame = 0;
    for (uint64_t at = 0; at < b.file.SampleBytes(); at += b.blockBytes) {
      // The last block may be shorter. Asking for exactly what remains lets any short count be
      // treated as an error.
      const size_t size =
          static_cast<size_t>(std::min<uint64_t>(b.blockBytes, b.file.SampleBytes() - at));
      if (::pread(b.fd, block.data(), size, static_cast<off_t>(b.file.dataOffset + at)) !=
          static_cast<ssize_t>(size)) {
        return state.SkipWithError("read failed");
      }
      if (write) {
        // No frame is split between blocks, since blockBytes is a multiple of frameBytes.
        const uint64_t frames = size / b.file.frameBytes;
        for (uint64_t done = 0; done < frames;) {
          const uint64_t into = (frame + done) % kRequestFrames;
          // Stops at the end of the request buffers and goes on from their start. Blocks of 24-bit
          // stereo hold 5461 frames, so twelve fill 65532 of 65536 places; the thirteenth writes 4
          // frames there and the other 5457 from element 0.
          const uint64_t n = std::min(frames - done, kRequestFrames - into);
          // The fastest stores there are: the floats' bytes, whatever they hold.
          for (float* channel : b.pieces.pointers) {
            std::memset(channel + into, block[0], n * sizeof(float));
          }
          done += n;
        }
        frame += frames;
      }
      benchmark::ClobberMemory();
    }
  }
  Finish(state, b.file.SampleBytes());
}

// The values index kMethodNames, so both lists must keep the same order.
enum class Method { Plugin, Sndfile, SeekRead, ZutFile };
constexpr const char* kMethodNames[] = {"plugin", "sndfile", "seekread", "zutfile"};

void Short(benchmark::State& state, FileBench& b, uint32_t frames, const std::string& pattern,
           Method method) {
  const std::vector<int64_t>& starts = b.Starts(pattern, frames);
  const size_t bytes = size_t{frames} * b.file.frameBytes;
  std::vector<uint8_t> raw(bytes);
  // Lives outside the timed loop, so each iteration goes on through the list of starts where the
  // last one stopped, and returns to the first after the 4096th.
  size_t next = 0;
  for (auto _ : state) {
    for (uint32_t i = 0; i < kRandomRequests; ++i, next = (next + 1) % starts.size()) {
      const int64_t start = starts[next];
      if (method == Method::Plugin) {
        const int32_t result = b.pluginFile->Import(start, frames, b.randomPieces.pointers.data());
        if (!Succeeded(state, result)) return;
      } else if (method == Method::Sndfile) {
        // The seek is part of the cost measured, as it is for the other routes that keep a file
        // position.
        if (sf_seek(b.sndfile, start, SEEK_SET) < 0 || !SndfileRead(b, frames)) {
          return state.SkipWithError("libsndfile could not read");
        }
        Deinterleave(b.interleaved.data(), frames, b.file.channels, b.randomPieces.pointers, 0);
      } else {
        // The byte where the frame is stored: frame 1000 of 16-bit stereo lies 4000 bytes after
        // dataOffset.
        const uint64_t at = b.file.dataOffset + static_cast<uint64_t>(start) * b.file.frameBytes;
        // The host's file class is timed with the conversion to floats that an import needs. The
        // remaining method, seekread, only seeks and reads, and leaves the bytes as stored.
        if (method == Method::ZutFile) {
          // What a reader on the host's file service cannot do without.
          uint32_t got = 0;
          if (b.hostFile.SetFilePointer(static_cast<int64_t>(at),
                                        ZUT::FilePointerMoveMethod::Begin) < 0 ||
              b.hostFile.Read(raw.data(), static_cast<uint32_t>(bytes), got) < 0 || got != bytes) {
            return state.SkipWithError("ZUT::File read failed");
          }
          ConvertFrames(b.converter, raw.data(), frames, b.randomPieces.pointers.data(), 0,
                        b.outputChannels);
        } else if (::lseek(b.fd, static_cast<off_t>(at), SEEK_SET) < 0 ||
                   ::read(b.fd, raw.data(), bytes) != static_cast<ssize_t>(bytes)) {
          return state.SkipWithError("read failed");
        }
      }
      benchmark::ClobberMemory();
    }
  }
  // Rates count stored bytes, not the floats delivered, so methods and sample formats compare on
  // the same terms.
  Finish(state, uint64_t{kRandomRequests} * bytes);
}

}  // namespace

ChannelBuffers::ChannelBuffers(uint32_t channels, uint64_t frames)
    : storage(channels, std::vector<float>(frames, 0.0f)) {
  // The pointers stay valid only while no vector in `storage` is resized or replaced. A copy of
  // the object would still point into the original.
  for (auto& channel : storage) pointers.push_back(channel.data());
}

// `audio` is moved from at once, so what follows reads `file`. At most six channels are delivered,
// but `interleaved` has room for all the source's, since libsndfile returns every one. Without a
// plug-in, pluginFile stays empty and only the other routes can be used.
FileBench::FileBench(const Format& fmt, AudioFile audio, const driver::PluginLibrary* plugin)
    : format(fmt),
      file(std::move(audio)),
      outputChannels(std::min(file.channels, 6u)),
      blockBytes(kBlockBytes / file.frameBytes * file.frameBytes),
      pieces(outputChannels, kRequestFrames),
      randomPieces(outputChannels, kRandomFrames),
      interleaved(uint64_t{kRequestFrames} * file.channels) {
  if (plugin != nullptr) {
    pluginFile = std::make_unique<PluginFile>(plugin->Entry(), file.path);
    if (pluginFile->Status() != 0) {
      throw std::runtime_error("the plug-in cannot open " + file.path.string() + ": result " +
                               std::to_string(pluginFile->Status()));
    }
    // An import fills one buffer per output channel, and there are exactly outputChannels of them,
    // so a plug-in that reports more would write through pointers that do not exist.
    if (pluginFile->OutputChannels() != outputChannels ||
        pluginFile->Frames() != static_cast<int64_t>(file.frames)) {
      throw std::runtime_error("the plug-in reports other channels or frames for " +
                               file.path.string());
    }
  }
  // libsndfile wants the format field zero when it opens a file for reading, hence the braces.
  SF_INFO info{};
  sndfile = sf_open(file.path.c_str(), SFM_READ, &info);
  if (sndfile == nullptr || static_cast<uint64_t>(info.frames) != file.frames) {
    throw std::runtime_error("libsndfile cannot read " + file.path.string());
  }
  fd = ::open(file.path.c_str(), O_RDONLY);
  if (fd < 0) throw std::runtime_error("cannot open " + file.path.string());
  if (hostFile.Create(file.path.u16string(), ZUT::FileAccessFlags::Read,
                      ZUT::FileShareModeFlags::Read, ZUT::FileCreateDispositionFlags::OpenExisting,
                      ZUT::FileAttributesFlags::Normal, false) != 0) {
    throw std::runtime_error("ZUT::File cannot open " + file.path.string());
  }
  converter = ConverterFor(format.Type(), file.channels);
  // A fixed seed gives the same starts on each run, so results can be compared between runs.
  std::mt19937_64 random(20240611);
  // The last start from which kRandomFrames frames still fit. The file must hold at least that
  // many, or the unsigned subtraction wraps.
  const auto last = static_cast<int64_t>(file.frames - kRandomFrames);
  std::uniform_int_distribution<int64_t> start(0, last);
  for (int i = 0; i < 4096; ++i) randomStarts.push_back(start(random));
  // Scrubbing: each request starts up to two of its lengths before or after
  // the last one.
  for (uint32_t frames : kRandomSizes) {
    std::uniform_int_distribution<int64_t> step(-2 * int64_t{frames}, 2 * int64_t{frames});
    // One list per entry of kRandomSizes, in the same order, which Starts relies on to find the
    // list by its index.
    std::vector<int64_t>& starts = scrubStarts.emplace_back();
    int64_t at = last / 2;
    for (int i = 0; i < 4096; ++i) {
      // The clamped value is also where the next step begins. For requests of 1000 frames, a step
      // of -800 from 500 gives -300, which is stored as 0, and the walk goes on from 0.
      starts.push_back(at = std::clamp<int64_t>(at + step(random), 0, last));
    }
  }
}

// Any pattern other than "random" gets the scrubbing starts. `frames` must be one of kRandomSizes,
// because the search has no other end.
const std::vector<int64_t>& FileBench::Starts(const std::string& pattern, uint32_t frames) const {
  if (pattern == "random") return randomStarts;
  size_t size = 0;
  while (kRandomSizes[size] != frames) ++size;
  return scrubStarts[size];
}

// Closes the two raw handles; the plug-in's session is closed by PluginFile's own destructor.
FileBench::~FileBench() {
  if (sndfile != nullptr) sf_close(sndfile);
  if (fd >= 0) ::close(fd);
}

// Names are the format key, a slash and the method, with pattern and request size added for short
// requests. The summary of the SIMD levels looks up "<key>/pread" by name, so renaming it here
// empties that table.
void AddReadBenchmarks(FileBench& b, BenchmarkList& list) {
  const std::string key = b.format.key + "/";
  std::vector<Method> methods = {Method::Sndfile, Method::SeekRead, Method::ZutFile};
  if (b.pluginFile) {
    Add(list, key + "plugin", PluginRequests, std::ref(b));
    // Put first so that the plug-in leads each group of short requests.
    methods.insert(methods.begin(), Method::Plugin);
  }
  Add(list, key + "sndfile", SndfileRequests, std::ref(b));
  Add(list, key + "pread", ReadBlocks, std::ref(b), false);
  Add(list, key + "floor", ReadBlocks, std::ref(b), true);
  for (const std::string pattern : kPatterns) {
    for (uint32_t frames : kRandomSizes) {
      for (Method method : methods) {
        const std::string name = kMethodNames[static_cast<int>(method)];
        Add(list, key + name + "_" + pattern + std::to_string(frames), Short, std::ref(b), frames,
            pattern, method);
      }
    }
  }
}

// Needs a FileBench made with a plug-in, as pluginFile is used unchecked. Compares only the
// delivered channels and returns the number of samples that differ.
uint64_t CountMismatches(FileBench& b) {
  uint64_t mismatches = 0;
  // Earlier benchmarks leave libsndfile at some other position, and both readers must start at
  // frame 0.
  sf_seek(b.sndfile, 0, SEEK_SET);
  for (uint64_t start = 0; start < b.file.frames; start += kRequestFrames) {
    const auto count =
        static_cast<uint32_t>(std::min<uint64_t>(kRequestFrames, b.file.frames - start));
    if (b.pluginFile->Import(static_cast<int64_t>(start), count, b.pieces.pointers.data()) != 0 ||
        !SndfileRead(b, count)) {
      // A failed read counts every delivered sample as wrong, whatever was counted before: 1000
      // frames of stereo give 2000.
      return b.file.frames * b.outputChannels;
    }
    for (uint32_t c = 0; c < b.outputChannels; ++c) {
      for (uint32_t f = 0; f < count; ++f) {
        // Compares the floats' bits, so 0.0 and -0.0 differ while NaNs with the same bits match.
        // The comparison yields 0 or 1, which is what gets added.
        mismatches += std::memcmp(&b.pieces.pointers[c][f],
                                  &b.interleaved[uint64_t{f} * b.file.channels + c], 4) != 0;
      }
    }
  }
  return mismatches;
}

}  // namespace bench
