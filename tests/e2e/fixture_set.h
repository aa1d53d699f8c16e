// The differential fixtures: AIFF files written by libsndfile, its own float
// reading of each, and the manifest that describes them. Only read here, so
// the tests need no libsndfile and run the same under Wine.
#pragma once

#include "tests/fixtures/temp_files.h"

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace e2e {

inline std::filesystem::path FixtureDir() {
  const char* overridden = std::getenv("DZ_FIXTURE_DIR");
  return overridden != nullptr && *overridden != '\0' ? overridden : DZ_FIXTURE_DIR_DEFAULT;
}

struct FixtureEntry {
  std::string name;
  int32_t result = 0;  // what reading the file information answers
  uint32_t channels = 0;
  float rate = 0;
  int64_t frames = 0;
  uint32_t sampleType = 0;

  std::filesystem::path File() const { return FixtureDir() / (name + ".aif"); }
  bool Readable() const { return result == 0; }
  uint32_t OutputChannels() const { return channels < 6 ? channels : 6; }
  uint32_t BytesPerSample() const {
    switch (sampleType) {
      case 1:
        return 1;
      case 8:
        return 2;
      case 9:
        return 3;
      default:
        return 4;
    }
  }
  // Frames in one block of at most 32768 stored bytes.
  uint32_t BlockFrames() const { return 32768 / (channels * BytesPerSample()); }
};

// Every fixture of the manifest; empty when there is none, which the callers report.
inline std::vector<FixtureEntry> FixtureEntries() {
  std::vector<FixtureEntry> entries;
  std::ifstream manifest(FixtureDir() / "manifest.txt");
  std::string line;
  while (std::getline(manifest, line)) {
    std::istringstream fields(line);
    FixtureEntry entry;
    std::string rate;
    if (fields >> entry.name >> entry.result >> entry.channels >> rate >> entry.frames >>
        entry.sampleType) {
      entry.rate = std::strtof(rate.c_str(), nullptr);
      entries.push_back(entry);
    }
  }
  return entries;
}

// libsndfile's interleaved reading of a fixture: frame f, channel c at f * channels + c.
class Reference {
 public:
  explicit Reference(const FixtureEntry& entry) : channels_(entry.channels) {
    const std::vector<uint8_t> bytes = fixtures::ReadFile(FixtureDir() / (entry.name + ".f32"));
    bits_.resize(bytes.size() / 4);
    for (size_t k = 0; k < bits_.size(); ++k) {
      bits_[k] = uint32_t{bytes[4 * k]} | uint32_t{bytes[4 * k + 1]} << 8 |
                 uint32_t{bytes[4 * k + 2]} << 16 | uint32_t{bytes[4 * k + 3]} << 24;
    }
  }
  size_t Frames() const { return channels_ == 0 ? 0 : bits_.size() / channels_; }
  // The bits of frame f of channel c; positive zero past the end.
  uint32_t Bits(int64_t frame, uint32_t channel) const {
    if (frame < 0 || static_cast<size_t>(frame) >= Frames()) return 0;
    return bits_[static_cast<size_t>(frame) * channels_ + channel];
  }

 private:
  uint32_t channels_;
  std::vector<uint32_t> bits_;
};

}  // namespace e2e
