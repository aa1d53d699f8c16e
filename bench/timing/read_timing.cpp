// dz_read_timing PLUGIN REPEATS FILE...: loads the plug-in, and for each file
// times a whole import in requests of 65536 frames and 4096 random requests
// of 1024 frames, REPEATS times each, taking turns. Prints one line per file
// and way of reading with the median in millions of frames per second, and
// exits with 1 when the plug-in refused a file or a request.
#include "driver/plugin_library.h"
#include "driver/session.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kRequestFrames = 65536;
constexpr uint32_t kRandomFrames = 1024;
constexpr int kRandomRequests = 4096;

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Millions of frames per second of one run of `read`, or a negative value
// when a request failed.
template <typename Read>
double Time(uint64_t frames, Read read) {
  const auto start = std::chrono::steady_clock::now();
  if (!read()) return -1;
  const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
  return static_cast<double>(frames) / seconds.count() / 1e6;
}

bool TimeFile(XImportEntryFn entry, const std::string& path, int repeats) {
  driver::Session session(entry);
  const std::filesystem::path file(path);
  if (session.Open(file.u16string()) != 0) return false;
  const driver::FileInfo info = session.GetFileInfo();
  if (info.result != 0 || info.frames <= int64_t{kRandomFrames}) return false;
  const auto frames = static_cast<uint64_t>(info.frames);

  std::vector<std::vector<float>> storage(info.channels, std::vector<float>(kRequestFrames));
  std::vector<float*> buffers;
  for (auto& channel : storage) buffers.push_back(channel.data());
  std::mt19937_64 random(20240611);
  std::uniform_int_distribution<int64_t> startOf(0, info.frames - kRandomFrames);
  std::vector<int64_t> starts(kRandomRequests);
  for (int64_t& start : starts) start = startOf(random);

  auto sequential = [&] {
    for (uint64_t at = 0; at < frames; at += kRequestFrames) {
      const auto count = static_cast<uint32_t>(std::min<uint64_t>(kRequestFrames, frames - at));
      if (session.Import(static_cast<int64_t>(at), count, buffers.data()) != 0) return false;
    }
    return true;
  };
  auto randomly = [&] {
    for (int64_t start : starts) {
      if (session.Import(start, kRandomFrames, buffers.data()) != 0) return false;
    }
    return true;
  };
  std::vector<double> sequentialRates, randomRates;
  for (int i = 0; i < repeats; ++i) {
    sequentialRates.push_back(Time(frames, sequential));
    randomRates.push_back(Time(uint64_t{kRandomFrames} * kRandomRequests, randomly));
    if (sequentialRates.back() < 0 || randomRates.back() < 0) return false;
  }
  const std::string name = file.filename().string();
  std::printf("%s sequential %.2f\n", name.c_str(), Median(sequentialRates));
  std::printf("%s random1024 %.2f\n", name.c_str(), Median(randomRates));
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s PLUGIN REPEATS FILE...\n", argv[0]);
    return 2;
  }
  const driver::PluginLibrary plugin(argv[1]);
  if (!plugin.Loaded()) {
    std::fprintf(stderr, "cannot load the plug-in at %s\n", argv[1]);
    return 1;
  }
  driver::InitRequest init;
  driver::Init(plugin.Entry(), init);
  const int repeats = std::max(1, std::atoi(argv[2]));
  int status = 0;
  for (int i = 3; i < argc; ++i) {
    if (!TimeFile(plugin.Entry(), argv[i], repeats)) {
      std::fprintf(stderr, "%s: the plug-in refused the file or a request\n", argv[i]);
      status = 1;
    }
  }
  return status;
}
