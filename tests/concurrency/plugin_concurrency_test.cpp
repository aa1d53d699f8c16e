// The plug-in used from many threads at once, as a host uses it: readers,
// each with its own private data, open, describe and read random ranges of
// several files (some files read by two of them), while another thread
// describes the format and another trims. Every sample delivered is compared
// with libsndfile's reading of the file. The ThreadSanitizer stage runs this.
#include "driver/calls.h"
#include "driver/session.h"
#include "entry/x_import_entry.h"
#include "host/result.h"
#include "hostsim/hostsim_control.h"
#include "tests/fixtures/temp_files.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using driver::Channels;
using driver::Session;

constexpr int kReaders = 8;
constexpr int kRequestsPerReader = 400;
constexpr int kTrims = 24;
constexpr uint32_t kMaxRequest = 6000;
constexpr uint32_t kDelivered = 6;  // channels delivered together at most

struct SoundFile {
  std::string name;
  int format;
  int channels;
  int rate;
  uint32_t frames;
  std::filesystem::path path;
  std::vector<float> reference;  // libsndfile's reading, interleaved

  uint32_t Delivered() const {
    return std::min<uint32_t>(static_cast<uint32_t>(channels), kDelivered);
  }
  // Frame f of stored channel c as the host must receive it: +0.0 past the end.
  float Sample(int64_t frame, uint32_t channel) const {
    if (frame < 0 || frame >= frames) return 0.0f;
    return reference[static_cast<size_t>(frame) * static_cast<size_t>(channels) + channel];
  }
};

// A distinct value for every sample, over the whole range.
int32_t Signal(uint32_t frame, int channel) {
  uint64_t x = (uint64_t{frame} << 8 | static_cast<uint64_t>(channel)) * 0x9E3779B97F4A7C15ull;
  x ^= x >> 31;
  return static_cast<int32_t>(static_cast<uint32_t>(x));
}

// Writes the file with libsndfile and keeps its reading of it.
bool WriteAndRead(SoundFile& file) {
  SF_INFO info{};
  info.samplerate = file.rate;
  info.channels = file.channels;
  info.format = SF_FORMAT_AIFF | file.format;
  SNDFILE* out = sf_open(file.path.string().c_str(), SFM_WRITE, &info);
  if (out == nullptr) return false;
  std::vector<int32_t> samples(size_t{file.frames} * static_cast<size_t>(file.channels));
  for (size_t k = 0; k < samples.size(); ++k) {
    samples[k] = Signal(static_cast<uint32_t>(k / static_cast<size_t>(file.channels)),
                        static_cast<int>(k % static_cast<size_t>(file.channels)));
  }
  const sf_count_t written = sf_writef_int(out, samples.data(), file.frames);
  sf_close(out);
  if (written != file.frames) return false;

  SF_INFO readInfo{};
  SNDFILE* in = sf_open(file.path.string().c_str(), SFM_READ, &readInfo);
  if (in == nullptr) return false;
  file.reference.resize(samples.size());
  const sf_count_t read = sf_readf_float(in, file.reference.data(), file.frames);
  sf_close(in);
  return read == file.frames;
}

// What went wrong in one thread, reported by the main thread.
struct Errors {
  std::vector<std::string> list;
  void Expect(bool ok, const std::string& what) {
    if (!ok && list.size() < 10) list.push_back(what);
  }
};

// Whether `out` holds `count` frames of `file` from `start`, delivered
// channel k being stored channel k.
bool Holds(const Channels& out, const SoundFile& file, int64_t start, uint32_t count) {
  if (out.size() != file.Delivered()) return false;
  for (uint32_t c = 0; c < out.size(); ++c) {
    for (uint32_t i = 0; i < count; ++i) {
      const float expected = file.Sample(start + i, c);
      if (std::memcmp(&out[c][i], &expected, sizeof expected) != 0) return false;
    }
  }
  return true;
}

// One reader: its own private data, random requests by position and
// sequentially, resets, closes and reopenings, descriptions again.
void Read(const SoundFile& file, unsigned seed, Errors& errors) {
  std::mt19937 random(seed);
  const auto pick = [&](uint32_t below) {
    return std::uniform_int_distribution<uint32_t>(0, below - 1)(random);
  };
  Session session(&xImportEntry);
  errors.Expect(session.Open(file.path.u16string()) == 0, file.name + ": OpenFile");
  const auto describe = [&] {
    const driver::FileInfo info = session.GetFileInfo();
    errors.Expect(info.result == 0 && info.channels == file.Delivered() &&
                      info.frames == file.frames,
                  file.name + ": GetFileInfo answered " + std::to_string(info.result));
  };
  describe();
  int64_t position = 0;    // where a request from the position starts
  int64_t sequential = 0;  // where ReadSequentialAudio starts
  for (int r = 0; r < kRequestsPerReader; ++r) {
    const uint32_t kind = pick(20);
    const uint32_t count = 1 + pick(kMaxRequest);
    Channels out;
    if (kind < 12) {
      const bool fromPosition = kind == 0;
      const int64_t start = fromPosition ? int64_t{-1} : int64_t{pick(file.frames + 1)};
      const int32_t result = session.Import(start, count, file.Delivered(), out);
      const int64_t from = fromPosition ? position : start;
      errors.Expect(result == 0 && Holds(out, file, from, count),
                    file.name + ": ImportAudio of " + std::to_string(count) + " frames from " +
                        std::to_string(from) + " answered " + std::to_string(result));
      position = std::min<int64_t>(from + count, file.frames);
    } else if (kind < 16) {
      int64_t used = -2;
      const int32_t result = session.ReadSequential(count, file.Delivered(), out, &used);
      errors.Expect(result == 0 && used == sequential && Holds(out, file, used, count),
                    file.name + ": ReadSequentialAudio from " + std::to_string(used) +
                        " answered " + std::to_string(result));
      sequential = position = std::min<int64_t>(sequential + count, file.frames);
    } else if (kind < 18) {
      errors.Expect(session.ResetSequential() == 0, file.name + ": ResetSequentialAudio");
      sequential = 0;
    } else if (kind == 18) {
      // Reading goes on after a close and an open with the same private data.
      errors.Expect(session.Close() == 0 && session.Open(file.path.u16string()) == 0,
                    file.name + ": CloseFile and OpenFile again");
    } else {
      // A new handler: the position starts afresh; the sequential one is kept.
      describe();
      position = 0;
      errors.Expect(session.CheckTrim() == 0, file.name + ": CheckTrim");
    }
  }
  errors.Expect(session.Close() == 0 && session.Dispose() == 0, file.name + ": CloseFile");
}

// Trims random ranges of the files and reads each trimmed file back.
void Trim(const std::vector<SoundFile>& files, const std::filesystem::path& folder,
          Errors& errors) {
  std::mt19937 random(99);
  for (int i = 0; i < kTrims; ++i) {
    const SoundFile& file = files[static_cast<size_t>(i) % files.size()];
    const uint32_t start = std::uniform_int_distribution<uint32_t>(0, file.frames - 1)(random);
    const uint32_t count =
        std::uniform_int_distribution<uint32_t>(1, std::min(file.frames - start, 20000u))(random);
    const std::filesystem::path destination = folder / ("trim" + std::to_string(i) + ".aif");
    const int32_t trimmed =
        driver::Trim(&xImportEntry, file.path.u16string(), destination.u16string(), start, count);
    errors.Expect(trimmed == 0, file.name + ": TrimFile answered " + std::to_string(trimmed));

    Session copy(&xImportEntry);
    Channels out;
    const bool opened = copy.Open(destination.u16string()) == 0;
    const driver::FileInfo info = copy.GetFileInfo();
    const int32_t read = copy.Import(0, count, file.Delivered(), out);
    // The copy's frames are the source's from `start`.
    Channels expected(file.Delivered(), std::vector<float>(count));
    for (uint32_t c = 0; c < file.Delivered(); ++c) {
      for (uint32_t k = 0; k < count; ++k) expected[c][k] = file.Sample(start + int64_t{k}, c);
    }
    errors.Expect(opened && info.result == 0 && info.frames == count && read == 0 &&
                      driver::SameBits(out, expected, count),
                  file.name + ": the trim of " + std::to_string(count) + " frames from " +
                      std::to_string(start) + " reads back differently");
    copy.Dispose();
    std::filesystem::remove(destination);
  }
}

// Describes the format again and again until told to stop; every answer
// must equal the first.
void Describe(const std::atomic<bool>& stop, Errors& errors, uint32_t& calls) {
  driver::FormatRequest first;
  errors.Expect(driver::DescribeFormat(&xImportEntry, 0, first) == 0, "DescribeFormat");
  while (!stop.load()) {
    driver::FormatRequest again;
    const int32_t result = driver::DescribeFormat(&xImportEntry, 0, again);
    driver::FormatRequest none;
    const int32_t past = driver::DescribeFormat(&xImportEntry, 1, none);
    errors.Expect(result == 0 && again.bytes == first.bytes && past == 301 && none.UntouchedFrom(0),
                  "DescribeFormat answered differently");
    ++calls;
  }
}

TEST(PluginConcurrency, ReadersTrimmerAndDescriberAtOnceGetLibsndfilesSamples) {
  hostsim_fault_reset();
  hostsim_set_multiple_sequences(0);
  fixtures::TempDir dir;
  std::vector<SoundFile> files = {
      {"pcm16_stereo", SF_FORMAT_PCM_16, 2, 44100, 50000, {}, {}},
      {"pcm24_mono", SF_FORMAT_PCM_24, 1, 48000, 30001, {}, {}},
      {"pcm32_3ch", SF_FORMAT_PCM_32, 3, 96000, 12000, {}, {}},
      {"pcm8_6ch", SF_FORMAT_PCM_S8, 6, 22050, 20000, {}, {}},
      {"pcm16_8ch", SF_FORMAT_PCM_16, 8, 44100, 9000, {}, {}},
  };
  for (SoundFile& file : files) {
    file.path = dir / (file.name + ".aif");
    ASSERT_TRUE(WriteAndRead(file)) << file.name << ": " << sf_strerror(nullptr);
  }
  const int32_t liveFiles = hostsim_live_files();

  std::vector<Errors> readerErrors(kReaders);
  Errors trimErrors;
  Errors describeErrors;
  uint32_t describeCalls = 0;
  std::atomic<bool> stop{false};
  std::thread describer(Describe, std::cref(stop), std::ref(describeErrors),
                        std::ref(describeCalls));
  std::thread trimmer(Trim, std::cref(files), dir.path(), std::ref(trimErrors));
  std::vector<std::thread> readers;
  for (int t = 0; t < kReaders; ++t) {
    // Readers 0 to 4 take one file each, 5 to 7 a second reader of files 0 to 2.
    const auto index = static_cast<size_t>(t);
    readers.emplace_back(Read, std::cref(files[index % files.size()]), static_cast<unsigned>(t + 1),
                         std::ref(readerErrors[index]));
  }
  for (std::thread& reader : readers) reader.join();
  trimmer.join();
  stop.store(true);
  describer.join();

  for (int t = 0; t < kReaders; ++t) {
    for (const std::string& error : readerErrors[static_cast<size_t>(t)].list) {
      ADD_FAILURE() << "reader " << t << ": " << error;
    }
  }
  for (const std::string& error : trimErrors.list) ADD_FAILURE() << "trimmer: " << error;
  for (const std::string& error : describeErrors.list) ADD_FAILURE() << "describer: " << error;
  EXPECT_GT(describeCalls, 0u);
  EXPECT_EQ(hostsim_live_files(), liveFiles) << "file objects left open";
}

}  // namespace
