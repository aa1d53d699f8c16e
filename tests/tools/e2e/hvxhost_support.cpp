/*
 * Runs hvxhost as a separate process, gathers its exit status and both output streams, and
 * supplies audio to compare them with. On POSIX systems a shell sends the output to files that are
 * read back; on Windows the requested variables are set in this process around the call. Test
 * files are made from one repeatable signal, written by libsndfile or, for float samples, put
 * together as bytes. ReadAudio and PluginSamples both return one float vector per channel, so
 * libsndfile's reading can be set beside that of the plug-in. A failing shell or an unreadable
 * audio file is recorded as a test failure, and the caller still gets a result.
 */
#include "tests/tools/e2e/hvxhost_support.h"

#include "tests/fixtures/aiff_builder.h"
#include "tools/hvxhost/host_view/audio_stream.h"
#include "tools/hvxhost/host_view/plugin_session.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#  include "tests/tools/run/run_process.h"

#  include <windows.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace hvxtest {

#ifndef _WIN32
namespace {

// Binary mode keeps line ends as they were written. A file that cannot be opened reads as an empty
// string.
std::string Slurp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string Quote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

}  // namespace
#endif

#ifdef _WIN32
// No shell between: the program started as Windows starts one, its output
// captured in files. Of a shell's prefix only assignments NAME=VALUE or
// NAME='VALUE' have a meaning here; they are set for the one run.
Run Hvxhost(const std::vector<std::string>& args, const std::string& environment) {
  Run run;
  std::vector<std::string> names;
  // For A=1 B='x y' the first round takes "1" and stops at the space, index 3; the second starts
  // at 4, takes "x y" between the quotes and stops at 11, the end of the string, where the search
  // for a next word finds nothing.
  for (size_t at = environment.find_first_not_of(' '); at != std::string::npos;
       at = environment.find_first_not_of(' ', at)) {
    const size_t equals = environment.find('=', at);
    const size_t space = environment.find(' ', at);
    // A space before the next '=' means a word that is no assignment. Without a further space
    // `space` is npos, the largest value, so the last assignment passes.
    if (equals == std::string::npos || equals > space) {
      ADD_FAILURE() << "not an assignment, which is all Windows has of a shell: " << environment;
      return run;
    }
    std::string value;
    size_t end = equals + 1;
    if (end < environment.size() && environment[end] == '\'') {
      const size_t close = environment.find('\'', end + 1);
      value = environment.substr(end + 1, close - end - 1);
      end = close + 1;
    } else {
      end = std::min(space, environment.size());
      value = environment.substr(equals + 1, end - equals - 1);
    }
    names.push_back(environment.substr(at, equals - at));
    SetEnvironmentVariableA(names.back().c_str(), value.c_str());
    at = end;
  }
  const Ran ran = RunHvxhost(args);
  // A null value deletes the variable, so later runs in this test process do not see it.
  for (const std::string& name : names) SetEnvironmentVariableA(name.c_str(), nullptr);
  run.status = ran.status;
  run.out = ran.out;
  run.err = ran.err;
  return run;
}
#else
Run Hvxhost(const std::vector<std::string>& args, const std::string& environment) {
  fixtures::TempDir dir;
  // `environment` stays unquoted so that the shell reads it as assignments for this one command.
  std::string command = environment + " " + Quote(HVXHOST_PATH);
  for (const std::string& arg : args) command += " " + Quote(arg);
  // The trailing echo stores hvxhost's exit status in a file of its own and gives the shell a
  // status of 0. A failing hvxhost is thus an ordinary result, and a nonzero answer from system()
  // points to the shell.
  command += " >" + Quote((dir / "out").string()) + " 2>" + Quote((dir / "err").string()) +
             "; echo $? >" + Quote((dir / "status").string());
  Run run;
  if (std::system(command.c_str()) != 0) {
    ADD_FAILURE() << "the shell failed: " << command;
    return run;
  }
  run.status = std::stoi(Slurp(dir / "status"));
  run.out = Slurp(dir / "out");
  run.err = Slurp(dir / "err");
  return run;
}
#endif

#ifdef _WIN32
// As Windows names it, the form hvxhost prints.
std::string PluginPath() {
  return std::filesystem::absolute(DZ_PLUGIN_PATH).make_preferred().string();
}
#else
std::string PluginPath() { return DZ_PLUGIN_PATH; }
#endif

std::string Utf8Name(const std::filesystem::path& path) {
  // The generic form supplies the forward slashes. In C++20 a u8string holds char8_t, which does
  // not convert to a std::string, hence the copy by iterators.
  const std::u8string name = path.generic_u8string();
  return std::string(name.begin(), name.end());
}

std::filesystem::path PathFromUtf8(const std::string& name) {
  // The char8_t type tells the path constructor that the bytes are UTF-8; plain char would mean
  // the system's narrow encoding on Windows.
  return std::filesystem::path(std::u8string(name.begin(), name.end()));
}

SNDFILE* OpenSndfile(const std::filesystem::path& path, int mode, SF_INFO& info) {
#ifdef _WIN32
  return sf_wchar_open(path.c_str(), mode, &info);
#else
  return sf_open(path.c_str(), mode, &info);
#endif
}

Audio ReadAudio(const std::filesystem::path& path) {
  Audio audio;
  SNDFILE* file = OpenSndfile(path, SFM_READ, audio.info);
  if (file == nullptr) {
    ADD_FAILURE() << "libsndfile cannot open " << path << ": " << sf_strerror(nullptr);
    return audio;
  }
  const auto channels = static_cast<size_t>(audio.info.channels);
  const auto frames = static_cast<size_t>(audio.info.frames);
  std::vector<float> interleaved(frames * channels);
  // The _readf_ call counts in frames, not single samples, so a short read shows as a smaller
  // frame count.
  EXPECT_EQ(sf_readf_float(file, interleaved.data(), audio.info.frames), audio.info.frames);
  sf_close(file);
  audio.channels.assign(channels, std::vector<float>(frames));
  for (size_t f = 0; f < frames; ++f) {
    // Samples of one frame lie side by side: in a stereo file, channel 1 of frame 3 is element 3 *
    // 2 + 1 = 7.
    for (size_t c = 0; c < channels; ++c) audio.channels[c][f] = interleaved[f * channels + c];
  }
  return audio;
}

namespace {

// Interleaved samples that depend on the arguments alone, so equal arguments give equal audio.
// Channel c has its own pitch and phase, which makes swapped channels visible, under a slowly
// changing level. With two channels, sample 5 is channel 1 of frame 2: sin(0.01 * 2 * 2 + 1) times
// the level.
std::vector<double> Signal(int channels, int frames) {
  std::vector<double> samples(static_cast<size_t>(frames) * static_cast<size_t>(channels));
  for (size_t i = 0; i < samples.size(); ++i) {
    const size_t c = i % static_cast<size_t>(channels);
    const double f = static_cast<double>(i / static_cast<size_t>(channels));
    samples[i] = std::sin(0.01 * f * static_cast<double>(c + 1) + static_cast<double>(c)) *
                 (0.5 + 0.5 * std::cos(0.0003 * f));
  }
  // Both ends of the scale, in the first frame.
  if (!samples.empty()) samples[0] = 1.0;
  // With two or more channels this is channel 1 of the first frame; in a mono file it is the
  // second frame.
  if (samples.size() > 1) samples[1] = -1.0;
  return samples;
}

void WriteFloatAiff(const std::filesystem::path& path, int channels, int frames, int rate) {
  fixtures::Bytes bytes;
  for (double sample : Signal(channels, frames)) {
    const auto value = static_cast<float>(sample);
    uint32_t bits;
    // Copies the float's bit pattern, which AppendBe32 then stores as an integer; a cast would
    // convert the value instead.
    std::memcpy(&bits, &value, sizeof bits);
    fixtures::AppendBe32(bytes, bits);
  }
  fixtures::WriteFile(
      path, fixtures::SimpleAiff(static_cast<int16_t>(channels), 32, rate, bytes, "fl32"));
}

}  // namespace

void WriteAudio(const std::filesystem::path& path, int format, int channels, int frames, int rate) {
  // The mask leaves the sample encoding alone, so for float the container bits of `format` have no
  // effect: the file is AIFF-C.
  if ((format & SF_FORMAT_SUBMASK) == SF_FORMAT_FLOAT) {
    return WriteFloatAiff(path, channels, frames, rate);
  }
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = channels;
  info.format = format;
  SNDFILE* file = OpenSndfile(path, SFM_WRITE, info);
  ASSERT_NE(file, nullptr) << path << ": " << sf_strerror(nullptr);
  const std::vector<double> samples = Signal(channels, frames);
  EXPECT_EQ(sf_writef_double(file, samples.data(), frames), frames);
  sf_close(file);
}

std::vector<std::vector<float>> PluginSamples(const std::filesystem::path& path, int64_t start,
                                              uint64_t frames, std::optional<int32_t> channel) {
  const hvxhost::Plugin plugin(PluginPath());
  hvxhost::ImportedFile file(plugin, path);
  // Comes before info() is read, because the channel count there sizes the result.
  file.GetFileInfo(channel);
  std::vector<std::vector<float>> samples(file.info().channels);
  hvxhost::ReadPlan plan;
  plan.start = start;
  plan.frames = frames;
  plan.requestFrames = 4096;
  // Each call brings `count` frames for the channels in the buffers, and appending them gives one
  // continuous run per channel however the reading is divided.
  hvxhost::ReadAudio(file, plan, [&](const hvxhost::ChannelBuffers& buffers, uint32_t count) {
    for (uint32_t c = 0; c < buffers.channels(); ++c) {
      samples[c].insert(samples[c].end(), buffers.channel(c).data(),
                        buffers.channel(c).data() + count);
    }
  });
  return samples;
}

std::vector<std::string> Listing(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  // A directory_iterator promises no order, so sorting is what lets tests compare listings.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace hvxtest
