/*
 * Splits a Windows command line into arguments and quotes single arguments so that the split
 * restores them. Both treat a run of backslashes as a unit, because its meaning depends on whether
 * a quote follows.
 */
#include "tools/hvxhost/platform/command_line.h"

namespace hvxhost {

namespace {

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

}  // namespace

std::vector<std::wstring> SplitCommandLine(std::wstring_view line) {
  size_t i = 0;
  if (i < line.size() && line[i] == L'"') {
    const size_t close = line.find(L'"', 1);
    // With no closing quote the program name takes the whole line, and there are no arguments.
    i = close == std::wstring_view::npos ? line.size() : close + 1;
  } else {
    while (i < line.size() && !IsBlank(line[i])) ++i;
  }

  std::vector<std::wstring> args;
  while (true) {
    while (i < line.size() && IsBlank(line[i])) ++i;
    if (i == line.size()) return args;
    std::wstring arg;
    bool quoted = false;
    while (i < line.size() && (quoted || !IsBlank(line[i]))) {
      size_t backslashes = 0;
      while (i < line.size() && line[i] == L'\\') ++backslashes, ++i;
      if (i < line.size() && line[i] == L'"') {
        // Three backslashes and a quote give one backslash and a literal quote; two give one
        // backslash and a grouping quote.
        arg.append(backslashes / 2, L'\\');
        if (backslashes % 2 == 1) {
          arg += L'"';
        } else if (quoted && i + 1 < line.size() && line[i + 1] == L'"') {
          arg += L'"';
          ++i;
        } else {
          quoted = !quoted;
        }
        ++i;
      } else {
        arg.append(backslashes, L'\\');
        // After a run of backslashes nothing more is taken: the line may have ended, or a blank
        // may end the argument, which the loop condition must check first.
        if (backslashes == 0) arg += line[i++];
      }
    }
    args.push_back(std::move(arg));
  }
}

std::wstring QuotedArgument(std::wstring_view argument) {
  std::wstring quoted = L"\"";
  size_t backslashes = 0;
  for (wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(backslashes * 2, L'\\');
  return quoted + L"\"";
}

}  // namespace hvxhost
