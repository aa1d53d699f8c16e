#include "tools/hvxhost/platform/console.h"
#include "tools/hvxhost/platform/command_line.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>

namespace hvxhost {

std::vector<std::string> CommandLineArguments(int, char**) {
  // Split here rather than by the shell's CommandLineToArgvW: loading its DLL
  // is a start cost every command paid.
  std::vector<std::string> args;
  for (const std::wstring& wide : SplitCommandLine(GetCommandLineW())) {
    const int length = static_cast<int>(wide.size());
    const int bytes =
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
    std::string arg(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, arg.data(), bytes, nullptr, nullptr);
    args.push_back(std::move(arg));
  }
  return args;
}

void UseBinaryStandardOutput() {
  // Text already buffered goes out in the old mode.
  std::fflush(stdout);
  _setmode(_fileno(stdout), _O_BINARY);
}

void UseBinaryStandardStreams() {
  UseBinaryStandardOutput();
  std::fflush(stderr);
  _setmode(_fileno(stderr), _O_BINARY);
}

void BufferStandardOutput() {
  // A console shows each line as it comes, as a terminal does elsewhere.
  DWORD mode = 0;
  if (GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode)) return;
  std::setvbuf(stdout, nullptr, _IOFBF, 1 << 16);
}

}  // namespace hvxhost
