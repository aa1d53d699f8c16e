/*
 * Checks how file names, which need not be UTF-8, are shown to people and carried through JSON
 * without loss. PutName stores a readable text and, when the name is not UTF-8, its bytes in a
 * second field, from which TakeName restores the exact name.
 */
#include "tools/hvxhost/text/path_text.h"

#include "tools/hvxhost/text/json_name.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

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

// A name's text for people, for JSON and CSV, and its bytes through JSON.
TEST(PathText, NamesPrintApartAndComeBackFromJson) {
  // For display a real backslash is doubled, so a name with a tab and a name that spells out the
  // escape look different. The JSON text keeps the tab, since JSON escapes it by itself.
  const struct {
    std::string name, shown, text;
  } cases[] = {
      {"plain", "plain", "plain"},
      {"tab\there", "tab\\x09here", "tab\there"},
      {"tab\\x09here", "tab\\\\x09here", "tab\\x09here"},
      {"caf\xC3\xA9", "caf\xC3\xA9", "caf\xC3\xA9"},
      {"caf\xE9", "caf\\xE9", "caf\\xE9"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
#ifndef _WIN32
    EXPECT_EQ(hvxhost::ShowPathText(c.name), c.shown);
#endif
    EXPECT_EQ(hvxhost::Utf8Text(c.name), c.text);
    nlohmann::ordered_json json;
    hvxhost::PutName(json, "path", c.name);
    EXPECT_EQ(json.at("path"), c.text);
    EXPECT_EQ(json.at("pathBytes").is_null(), hvxhost::IsUtf8(c.name));
    // Going through dump and parse proves that the name survives as JSON text and not only in the
    // object in memory.
    EXPECT_EQ(hvxhost::TakeName(nlohmann::json::parse(json.dump()), "path"), c.name);
  }
}

}  // namespace
