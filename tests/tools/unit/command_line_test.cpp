#include "tools/hvxhost/platform/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using hvxhost::QuotedArgument;
using hvxhost::SplitCommandLine;
using Args = std::vector<std::wstring>;

TEST(CommandLine, TheRuntimesRulesForQuotesAndBackslashes) {
  struct Case {
    const wchar_t* line;
    Args args;
  };
  const Case cases[] = {
      // The C runtime's documented examples.
      {LR"(x "abc" d e)", {L"abc", L"d", L"e"}},
      {LR"(x a\\b d"e f"g h)", {LR"(a\\b)", L"de fg", L"h"}},
      {LR"(x a\\\"b c d)", {LR"(a\"b)", L"c", L"d"}},
      {LR"(x a\\\\"b c" d e)", {LR"(a\\b c)", L"d", L"e"}},
      {LR"(x a"b"" c d)", {LR"(ab" c d)"}},
      // Backslashes alone, and before the line's end, are themselves.
      {LR"(x C:\dir\ \\server\share\)", {LR"(C:\dir\)", LR"(\\server\share\)"}},
      // A quoted folder's closing backslash needs doubling.
      {LR"(x "C:\a b\\" "C:\a b\" c)", {LR"(C:\a b\)", LR"(C:\a b" c)"}},
      {L"x \"\" \"\"\"\"", {L"", L"\""}},
      {L"x\t a \t b  ", {L"a", L"b"}},
      {L"x \"unclosed  quote", {L"unclosed  quote"}},
      {L"x", {}},
      {L"", {}},
      // The program name: quoted, with backslashes taken as they are.
      {LR"("C:\Program Files\hvxhost.exe" info "a b.aif")", {L"info", L"a b.aif"}},
      {LR"(C:\tools\"hvxhost.exe a)", {L"a"}},
      {LR"("C:\hvxhost.exe"info)", {L"info"}},
      {L"x a\u00e9\u4e2d b", {L"a\u00e9\u4e2d", L"b"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SplitCommandLine(c.line), c.args) << std::wstring(c.line).size();
  }
}

// What a worker's command line is made of comes back whole.
TEST(CommandLine, AQuotedArgumentIsSplitBackAsItWas) {
  const Args args = {L"",      L"a b",         LR"(C:\dir\)", LR"(a"b)",
                     LR"(\")", LR"("quoted")", L"tab\there",  L"caf\u00e9 \u4e2d\\"};
  std::wstring line = L"hvxhost.exe";
  for (const std::wstring& arg : args) line += L" " + QuotedArgument(arg);
  EXPECT_EQ(SplitCommandLine(line), args);
}

}  // namespace
