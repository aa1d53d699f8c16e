/*
 * Runs one table through both the escaping of text and the test for valid UTF-8, because the two
 * must agree on malformed sequences yet differ on control characters.
 */
#include "tools/hvxhost/printable.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using hvxhost::IsValidUtf8;
using hvxhost::PrintableText;

TEST(Printable, EscapesWhatIsNotUtf8OrPrintable) {
  const struct {
    std::string in, out;
    // Not the same as out being equal to in: a tab is valid UTF-8 and is still escaped.
    bool utf8;
  } cases[] = {
      {"plain", "plain", true},
      {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xB5", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xB5", true},
      {"tab\there\n", "tab\\x09here\\x0A", true},
      {"Mac \x8E t", "Mac \\x8E t", false},  // Mac Roman
      {"\xC0\xAF", "\\xC0\\xAF", false},     // overlong
      {"\xED\xA0\x80", "\\xED\\xA0\\x80", false},  // a surrogate
      {"\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80", false},  // past U+10FFFF
      {"cut \xE2\x82", "cut \\xE2\\x82", false},  // ends mid-sequence
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PrintableText(c.in), c.out) << c.in;
    EXPECT_EQ(IsValidUtf8(c.in), c.utf8) << c.in;
  }
}

}  // namespace
