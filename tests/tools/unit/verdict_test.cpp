#include "tools/hvxhost/host_view/verdict.h"

#include <gtest/gtest.h>

namespace {

using hvxhost::Verdict;

// A file whose header was read, then replaced by a pipe before the plug-in
// was to open it: the plug-in never saw it, and the file is unreadable.
TEST(Verdict, AFileThatBecameAPipeIsUnreadable) {
  hvxhost::FileHeader header;
  header.opened = true;
  header.formType = 1;
  hvxhost::HostReading reading;
  reading.failure = "take.aif: not a regular file";
  const hvxhost::Judgement judgement = hvxhost::Judge(header, reading);
  EXPECT_EQ(judgement.verdict, Verdict::Unreadable);
  EXPECT_EQ(judgement.reason, "not a regular file");
  // What the plug-in answers is its own verdict, whatever the words.
  reading.result = 2;
  EXPECT_EQ(hvxhost::Judge(header, reading).verdict, Verdict::Refused);
}

}  // namespace
