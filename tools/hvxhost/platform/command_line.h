// A Windows command line split into its arguments.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace hvxhost {

// The arguments after the program name, by the C runtime's rules: spaces and
// tabs part arguments outside quotes; quotes group and are dropped; 2n
// backslashes before a quote are n backslashes and the quote groups, 2n+1 are
// n and a literal quote; "" within quotes is a literal quote; other
// backslashes are themselves. The program name ends after its closing quote,
// or at the first space or tab, backslashes and all.
std::vector<std::wstring> SplitCommandLine(std::wstring_view line);

// `argument` quoted so that those rules give it back whole.
std::wstring QuotedArgument(std::wstring_view argument);

}  // namespace hvxhost
