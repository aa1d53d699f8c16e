// Text chunks: UTF-8 kept as it is, anything else read as Mac Roman.
#include "tools/hvxhost/tags/mac_roman.h"

#include <gtest/gtest.h>

namespace {

using hvxhost::TextAsUtf8;

TEST(MacRoman, ValidUtf8IsKeptAsItIs) {
  for (const char* text : {"plain", "caf\xC3\xA9", "\xE2\x82\xAC 5", "\xF0\x9F\x8E\xB9 keys", ""}) {
    EXPECT_EQ(TextAsUtf8(text), text);
  }
}

TEST(MacRoman, AnythingElseIsReadAsMacRoman) {
  struct Case {
    const char* stored;
    const char* shown;
  };
  for (const Case& c : {
           Case{"caf\x8E", "caf\xC3\xA9"},                        // 0x8E e acute
           Case{"\xA9 1994", "\xC2\xA9 1994"},                    // 0xA9 copyright sign
           Case{"\xDB", "\xE2\x82\xAC"},                          // 0xDB euro sign
           Case{"\xC0\x80", "\xC2\xBF\xC3\x84"},                  // an overlong NUL is no UTF-8
           Case{"\xED\xA0\x80", "\xC3\x8C\xE2\x80\xA0\xC3\x84"},  // nor a surrogate
           Case{"\xC3", "\xE2\x88\x9A"},                          // nor a sequence cut short
       }) {
    EXPECT_EQ(TextAsUtf8(c.stored), c.shown) << c.stored;
  }
}

}  // namespace
