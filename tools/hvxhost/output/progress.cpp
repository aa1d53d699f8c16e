/*
 * Draws a one-line progress display on standard error and wipes it again. Progress::Update decides
 * whether a redraw is due, has ProgressLine build the text and pads it; the time left in that text
 * comes from ShortDuration. Each draw and each wipe is passed on through SetLineOpen, so that the
 * signal handler knows whether a line still needs ending.
 */
#include "tools/hvxhost/output/progress.h"

#include "tools/hvxhost/output/temp_cleanup.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace hvxhost {

namespace {

constexpr auto kDelay = std::chrono::milliseconds(500);
constexpr auto kInterval = std::chrono::milliseconds(100);
// One column less than an 80-column console, so a padded line does not wrap there and \r gets back
// to its start.
constexpr size_t kWidth = 79;
constexpr size_t kBarCells = 24;

}  // namespace

Progress::Progress(bool enabled, uint64_t total, std::string unit)
    : enabled_(enabled), total_(total), unit_(std::move(unit)), start_(Clock::now()) {}

Progress::~Progress() { Finish(); }

void Progress::Update(uint64_t done) {
  if (!enabled_) return;
  const auto now = Clock::now();
  // lastDraw_ means something only once drawn_ is set, so the first draw depends on the delay
  // alone.
  if (now - start_ < kDelay || (drawn_ && now - lastDraw_ < kInterval)) return;
  lastDraw_ = now;
  drawn_ = true;
  const double seconds = std::chrono::duration<double>(now - start_).count();
  // Padded to the full width, which overwrites a longer earlier line on any
  // console without control sequences.
  std::string line = ProgressLine(done, total_, seconds, unit_, kWidth);
  line.resize(kWidth, ' ');
  std::fprintf(stderr, "\r%s", line.c_str());
  std::fflush(stderr);
  SetLineOpen(true);
}

void Progress::Finish() {
  // drawn_ is reset below, so a second call, such as the destructor's after an explicit one, does
  // nothing.
  if (!drawn_) return;
  std::fprintf(stderr, "\r%s\r", std::string(kWidth, ' ').c_str());
  std::fflush(stderr);
  drawn_ = false;
  SetLineOpen(false);
}

std::string ShortDuration(double seconds) {
  // Rounded before it is split, so 59.6 becomes 60 and prints as 1:00, not 0:60.
  const auto whole = static_cast<uint64_t>(std::max(0.0, std::round(seconds)));
  char text[32];
  if (whole >= 3600) {
    std::snprintf(text, sizeof text, "%llu:%02llu:%02llu",
                  static_cast<unsigned long long>(whole / 3600),
                  static_cast<unsigned long long>(whole / 60 % 60),
                  static_cast<unsigned long long>(whole % 60));
  } else {
    std::snprintf(text, sizeof text, "%llu:%02llu", static_cast<unsigned long long>(whole / 60),
                  static_cast<unsigned long long>(whole % 60));
  }
  return text;
}

std::string ProgressLine(uint64_t done, uint64_t total, double seconds, const std::string& unit,
                         size_t width) {
  // A total of 0 counts as complete, which avoids 0/0. The cap at 1 keeps kBarCells - filled from
  // wrapping when done exceeds total.
  const double share =
      total == 0 ? 1.0 : std::min(1.0, static_cast<double>(done) / static_cast<double>(total));
  // Cut down, not rounded: 400 of 1000 gives 9.6 and fills 9 cells.
  const auto filled = static_cast<size_t>(share * kBarCells);
  std::string line = "[" + std::string(filled, '#') + std::string(kBarCells - filled, '.') + "] ";
  char text[128];
  std::snprintf(text, sizeof text, "%3d%%", static_cast<int>(share * 100.0));
  line += text;
  const double rate = seconds > 0.0 ? static_cast<double>(done) / seconds : 0.0;
  if (!unit.empty()) {
    std::snprintf(text, sizeof text, "  %llu/%llu %s  %.0f/s",
                  static_cast<unsigned long long>(done), static_cast<unsigned long long>(total),
                  unit.c_str(), rate);
    line += text;
  }
  // total - done is unsigned, so done < total has to hold first. 400 of 1000 after 2 seconds is
  // 200/s, and the remaining 600 give 0:03.
  if (rate > 0.0 && done < total) {
    line += "  " + ShortDuration(static_cast<double>(total - done) / rate) + " left";
  }
  if (line.size() > width) line.resize(width);
  return line;
}

}  // namespace hvxhost
