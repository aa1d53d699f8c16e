#include "tools/hvxhost/text/path_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using hvxhost::Printable;

TEST(PathText, PrintableEscapesWhatIsNotUtf8OrPrintable) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"plain", "plain"},
      {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xB5", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xB5"},
      {"tab\there\n", "tab\\x09here\\x0A"},
      {"Mac \x8E t", "Mac \\x8E t"},                 // Mac Roman
      {"\xC0\xAF", "\\xC0\\xAF"},                    // overlong
      {"\xED\xA0\x80", "\\xED\\xA0\\x80"},           // a surrogate
      {"\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},  // past U+10FFFF
      {"cut \xE2\x82", "cut \\xE2\\x82"},            // ends mid-sequence
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Printable(c.in), c.out) << c.in;
  }
}

}  // namespace
