/*
 * Checks a requested start and count against the frames available, then fails or cuts the range.
 */
#include "tools/hvxhost/host_view/frame_range.h"

#include "tools/hvxhost/cli/errors.h"

namespace hvxhost {

std::string RangeText(uint64_t start, uint64_t frames) {
  return "frames " + std::to_string(start) + " to " + std::to_string(start + frames) +
         " (exclusive)";
}

FrameRange ResolveRange(const std::string& subject, uint64_t available, uint64_t start,
                        std::optional<uint64_t> frames, bool strict) {
  const std::string has = "has " + std::to_string(available) + " frames";
  // Start 0 is let through for an empty file and gives 0 frames.
  if (start > available || (start == available && start > 0)) {
    throw Failure(subject + ": --start " + std::to_string(start) + " lies past the end; it " + has);
  }
  FrameRange range;
  range.start = start;
  range.asked = frames.value_or(available - start);
  range.frames = range.asked;
  // Compared by subtraction, as start + asked could wrap. With 300 frames, 250 asked from 100 are
  // cut to 200.
  if (range.asked > available - start) {
    if (strict) {
      throw Failure(subject + ": " + RangeText(start, range.asked) + " reach past the end; it " +
                    has);
    }
    range.frames = available - start;
    range.cut = true;
  }
  return range;
}

}  // namespace hvxhost
