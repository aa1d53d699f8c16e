// The frames a command reads: a start and a count checked against the
// frames a file has, whatever size the audio requests are.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace hvxhost {

struct FrameRange {
  uint64_t start = 0;
  uint64_t frames = 0;
  bool cut = false;    // the range asked for reached past the end and was cut there
  uint64_t asked = 0;  // the count asked for
};

// From `start`, `frames` frames, or to the end without a count. A start past
// the end (at or after it, for a file that has frames) is a Failure whose
// text names it; a range that reaches past the end is cut, or with `strict`
// a Failure. `subject` opens the message.
FrameRange ResolveRange(const std::string& subject, uint64_t available, uint64_t start,
                        std::optional<uint64_t> frames, bool strict);

// "frames 100 to 300 (exclusive)".
std::string RangeText(uint64_t start, uint64_t frames);

}  // namespace hvxhost
