// A progress line on standard error for work that takes a while: a bar, how
// much is done, the rate and the time left. It appears only on a terminal,
// only once the work has run for half a second (short work prints nothing),
// is redrawn at most ten times a second and is cleared when the work ends.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace hvxhost {

class Progress {
 public:
  // `unit` names what is counted ("files"); with an empty unit only the
  // share done is shown, as for frames of one file.
  Progress(bool enabled, uint64_t total, std::string unit);
  ~Progress();
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  void Update(uint64_t done);
  // Clears the line, if one was drawn.
  void Finish();

 private:
  using Clock = std::chrono::steady_clock;
  bool enabled_;
  uint64_t total_;
  std::string unit_;
  Clock::time_point start_;
  Clock::time_point lastDraw_;
  bool drawn_ = false;
};

// The line for `done` of `total` after `seconds`, `width` characters at most:
// "[########............]  40%  400/1000 files  200/s  0:03 left".
std::string ProgressLine(uint64_t done, uint64_t total, double seconds, const std::string& unit,
                         size_t width);

// "0:03", "12:05", "1:02:03".
std::string ShortDuration(double seconds);

}  // namespace hvxhost
