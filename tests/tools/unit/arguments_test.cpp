/*
 * Checks the command line parser against a small table of options, and the parser of bounded
 * unsigned numbers. The option tests go through one helper that supplies the table, so each case
 * is only a list of arguments. Accepted input is checked by the positionals and option values it
 * yields, mistakes by the UsageError they throw.
 */
#include "tools/hvxhost/cli/arguments.h"
#include "tools/hvxhost/cli/errors.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using hvxhost::OptionDefinition;
using hvxhost::ParseArguments;
using hvxhost::ParseUnsigned;
using hvxhost::UsageError;

// Each entry is the long name, the short letter (0 for none) and whether the option takes a value.
const std::vector<OptionDefinition> kOptions = {{"output", 'o', true},
                                                {"start", 0, true},
                                                {"json", 0, false},
                                                {"plugin", 0, true},
                                                {"force", 'f', false}};

hvxhost::ParsedArguments Parse(std::vector<std::string> args) {
  return ParseArguments(args, kOptions);
}

TEST(Arguments, OptionsInEveryFormAmongPositionals) {
  const auto parsed =
      Parse({"a.aif", "-o", "out.wav", "--start=10", "b.aif", "--json", "--plugin", "p.hvx"});
  EXPECT_EQ(parsed.positional, (std::vector<std::string>{"a.aif", "b.aif"}));
  EXPECT_EQ(parsed.Value("output"), "out.wav");
  EXPECT_EQ(parsed.Value("start"), "10");
  EXPECT_EQ(parsed.Value("plugin"), "p.hvx");
  EXPECT_TRUE(parsed.Has("json"));
  EXPECT_FALSE(parsed.Has("help"));
  // A flag that was given is present but has no value, so Has and Value must be asked separately.
  EXPECT_FALSE(parsed.Value("json").has_value());
  // A short option's value joined to it, as "-j3".
  EXPECT_EQ(Parse({"-oout.wav"}).Value("output"), "out.wav");
}

TEST(Arguments, DoubleDashEndsOptionsAndSingleDashIsAPositional) {
  const auto parsed = Parse({"--", "--json", "-o", "-"});
  EXPECT_EQ(parsed.positional, (std::vector<std::string>{"--json", "-o", "-"}));
  EXPECT_FALSE(parsed.Has("json"));
}

// The table above has no "help", so the parser must know both forms by itself.
TEST(Arguments, HelpInEitherForm) {
  EXPECT_TRUE(Parse({"-h"}).Has("help"));
  EXPECT_TRUE(Parse({"x", "--help"}).Has("help"));
}

TEST(Arguments, MistakesAreUsageErrors) {
  const std::vector<std::vector<std::string>> cases = {
      {"--bogus"},             // unknown long option
      {"-x"},                  // unknown short option
      {"-fx"},                 // a flag takes nothing joined to it
      {"-xout.wav"},           // unknown short option with a value
      {"--output"},            // value missing at the end
      {"--json=yes"},          // a flag given a value
      {"-o", "a", "-o", "b"},  // given twice
  };
  for (const auto& args : cases) {
    EXPECT_THROW(Parse(args), UsageError) << args[0];
  }
}

TEST(Arguments, UnsignedNumbersWithinBounds) {
  EXPECT_EQ(ParseUnsigned("0", "n", 0, 10), 0u);
  EXPECT_EQ(ParseUnsigned("10", "n", 0, 10), 10u);
  EXPECT_EQ(ParseUnsigned("18446744073709551615", "n", 0, UINT64_MAX), UINT64_MAX);
  // All are tried with the bounds 0 to 10. "11" is a number but too large; 18446744073709551616 is
  // 2 to the 64th and would wrap to 0, inside the bounds, if overflow went unnoticed.
  for (const char* text : {"", "-1", "+1", "1.5", "0x10", "11", "abc", " 1", "18446744073709551616",
                           "99999999999999999999"}) {
    EXPECT_THROW(ParseUnsigned(text, "n", 0, 10), UsageError) << "'" << text << "'";
  }
  // The lower bound is enforced too: 0 parses but is below 1.
  EXPECT_THROW(ParseUnsigned("0", "n", 1, 10), UsageError);
}

}  // namespace
