// The host's side of delivered audio: one float buffer per channel, and the
// one way samples are compared, by their bits.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

namespace driver {

// One buffer per delivered channel.
using Channels = std::vector<std::vector<float>>;

inline uint32_t Bits(float value) { return std::bit_cast<uint32_t>(value); }

// Whether the first `frames` samples of every channel have the same bits, so
// that a NaN matches itself and -0.0 does not match 0.0. Channel counts must
// agree; a channel shorter than `frames` differs.
inline bool SameBits(const Channels& a, const Channels& b, size_t frames) {
  if (a.size() != b.size()) return false;
  for (size_t c = 0; c < a.size(); ++c) {
    if (a[c].size() < frames || b[c].size() < frames) return false;
    if (frames != 0 && std::memcmp(a[c].data(), b[c].data(), frames * sizeof(float)) != 0) {
      return false;
    }
  }
  return true;
}

// Whether both hold channels of the same lengths with the same bits.
inline bool SameBits(const Channels& a, const Channels& b) {
  if (a.size() != b.size()) return false;
  for (size_t c = 0; c < a.size(); ++c) {
    if (a[c].size() != b[c].size() || !SameBits({a[c]}, {b[c]}, a[c].size())) return false;
  }
  return true;
}

// A NaN no decoder produces from the fixtures, compared by its bits.
inline constexpr uint32_t kSentinelBits = 0x7FBADBADu;

// Per-channel buffers guarded by sentinels after the frames asked for, so
// that a write outside the request shows.
class ChannelBuffers {
 public:
  ChannelBuffers(uint32_t channels, uint32_t frames, uint32_t guard = 16)
      : frames_(frames),
        data_(channels,
              std::vector<float>(size_t{frames} + guard, std::bit_cast<float>(kSentinelBits))) {
    for (auto& channel : data_) pointers_.push_back(channel.data());
  }

  float** pointers() { return pointers_.data(); }
  // For a reader of the samples, which still hands the buffers on.
  float* const* pointers() const { return pointers_.data(); }
  uint32_t channels() const { return static_cast<uint32_t>(data_.size()); }
  uint32_t frames() const { return frames_; }
  const std::vector<float>& channel(uint32_t c) const { return data_[c]; }
  uint32_t BitsAt(uint32_t c, uint32_t i) const { return Bits(data_[c][i]); }

  // Elements of every channel from `from` on (guard included) that lost their sentinel.
  size_t TouchedFrom(uint32_t from) const {
    size_t touched = 0;
    for (const auto& channel : data_) {
      for (size_t i = from; i < channel.size(); ++i) touched += Bits(channel[i]) != kSentinelBits;
    }
    return touched;
  }
  bool GuardsIntact() const { return TouchedFrom(frames_) == 0; }
  bool Untouched() const { return TouchedFrom(0) == 0; }

 private:
  uint32_t frames_;
  std::vector<std::vector<float>> data_;
  std::vector<float*> pointers_;
};

}  // namespace driver
