/*
 * Pins down the exact progress line and its durations. Counts, elapsed seconds and width are
 * passed in, so no clock or terminal takes part.
 */
#include "tools/hvxhost/output/progress.h"

#include <gtest/gtest.h>

namespace {

TEST(Progress, LineShowsShareCountRateAndTimeLeft) {
  // 400 files in 2 s make 200/s, so the other 600 need 3 s. The bar rounds down: 24 * 0.4 = 9.6
  // fills 9 cells.
  EXPECT_EQ(hvxhost::ProgressLine(400, 1000, 2.0, "files", 79),
            "[#########...............]  40%  400/1000 files  200/s  0:03 left");
  EXPECT_EQ(hvxhost::ProgressLine(1000, 1000, 5.0, "files", 79),
            "[########################] 100%  1000/1000 files  200/s");
  // No unit: the share and the time left only.
  EXPECT_EQ(hvxhost::ProgressLine(1, 4, 10.0, "", 79),
            "[######..................]  25%  0:30 left");
  EXPECT_EQ(hvxhost::ProgressLine(0, 0, 0.0, "files", 79),
            "[########################] 100%  0/0 files  0/s");
  EXPECT_EQ(hvxhost::ProgressLine(1, 2, 1.0, "files", 20).size(), 20u);
}

TEST(Progress, ShortDurations) {
  EXPECT_EQ(hvxhost::ShortDuration(0.4), "0:00");
  // Rounding comes before the split into minutes; otherwise this would read 0:60.
  EXPECT_EQ(hvxhost::ShortDuration(59.6), "1:00");
  EXPECT_EQ(hvxhost::ShortDuration(725), "12:05");
  EXPECT_EQ(hvxhost::ShortDuration(3723), "1:02:03");
}

}  // namespace
