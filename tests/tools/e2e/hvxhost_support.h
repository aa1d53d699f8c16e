// Running the built hvxhost and reading what it wrote: its exit status and
// output, audio files through libsndfile, and the plug-in's own samples for
// comparison.
#pragma once

#include "tests/fixtures/temp_files.h"

#include <sndfile.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace hvxtest {

struct Run {
  int status = -1;
  std::string out;
  std::string err;
};

// hvxhost with `args`; `environment` is prefixed to the command line
// ("NAME=value ...").
Run Hvxhost(const std::vector<std::string>& args, const std::string& environment = "");

std::string PluginPath();

// A name as hvxhost prints it, in UTF-8 where the system's names are Unicode
// (the bytes unchanged elsewhere), with forward slashes; and back.
std::string Utf8Name(const std::filesystem::path& path);
std::filesystem::path PathFromUtf8(const std::string& name);

// libsndfile's sf_open by the system's name of the file (on Windows sf_open
// would read the name in the ANSI code page).
SNDFILE* OpenSndfile(const std::filesystem::path& path, int mode, SF_INFO& info);

// Audio as libsndfile reads it: normalised floats, one vector per channel.
struct Audio {
  SF_INFO info{};
  std::vector<std::vector<float>> channels;
};

Audio ReadAudio(const std::filesystem::path& path);

// A file written by libsndfile, `format` e.g. SF_FORMAT_AIFF | SF_FORMAT_PCM_24,
// with a signal that differs in every channel and frame and reaches both
// ends of the scale.
// libsndfile labels its float AIFF-C files "FL32"; SF_FORMAT_FLOAT here writes
// the "fl32" AIFF-C file that the plug-in reads, built by hand around the
// same signal.
void WriteAudio(const std::filesystem::path& path, int format, int channels, int frames,
                int rate = 44100);

// The plug-in's samples of frames [start, start + frames), loaded in this
// process; with a channel index, that channel offered on its own.
std::vector<std::vector<float>> PluginSamples(const std::filesystem::path& path, int64_t start,
                                              uint64_t frames,
                                              std::optional<int32_t> channel = std::nullopt);

// Files in a folder, by name.
std::vector<std::string> Listing(const std::filesystem::path& folder);

}  // namespace hvxtest
