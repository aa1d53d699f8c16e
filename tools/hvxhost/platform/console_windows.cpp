#include "tools/hvxhost/platform/console.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>
#include <shellapi.h>

#include <cstdio>

namespace hvxhost {

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) return std::vector<std::string>(argv + 1, argv + argc);
  std::vector<std::string> args;
  for (int i = 1; i < count; ++i) {
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
    std::string arg(static_cast<size_t>(bytes > 0 ? bytes : 1), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, arg.data(), bytes, nullptr, nullptr);
    arg.resize(arg.size() - 1);  // the NUL
    args.push_back(std::move(arg));
  }
  LocalFree(wide);
  return args;
}

void UseBinaryStandardOutput() {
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
