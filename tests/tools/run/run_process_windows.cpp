/*
 * Starts hvxhost with CreateProcessW, waits for it and returns its exit code with what it wrote.
 * Windows passes a single command line, so the UTF-8 arguments are widened, quoted and joined
 * first. Output goes to inheritable file handles, which are closed before the files are read back.
 */
#include "tests/tools/run/run_process.h"

#include "tests/fixtures/temp_files.h"

#include <windows.h>

namespace hvxtest {

namespace {

std::wstring Wide(const std::string& utf8) {
  // The first call only measures. The length passed leaves out the terminator, so none is counted
  // in the result.
  const int length =
      MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), length);
  return wide;
}

// One argument as CommandLineToArgvW splits it back.
std::wstring Quoted(const std::wstring& arg) {
  std::wstring quoted = L"\"";
  size_t backslashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes are special only before a quote: there n of them become 2n + 1, so \" turns into
    // \\\". Elsewhere they stay single, as in C:\x.
    quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted += c;
  }
  // The closing quote follows, so trailing backslashes are doubled to keep it from being escaped.
  quoted.append(backslashes * 2, L'\\');
  return quoted + L"\"";
}

HANDLE Capture(const std::filesystem::path& path) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  return CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

Ran RunHvxhost(const std::vector<std::string>& args, const Limits& limits) {
  fixtures::TempDir dir;
  std::wstring line = Quoted(Wide(HVXHOST_PATH));
  for (const std::string& arg : args) line += L" " + Quoted(Wide(arg));
  Ran ran;
  HANDLE out = Capture(dir / "out");
  HANDLE err = Capture(dir / "err");
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = out;
  startup.hStdError = err;
  PROCESS_INFORMATION process{};
  if (CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                     &process)) {
    const DWORD wait = limits.seconds > 0 ? static_cast<DWORD>(limits.seconds) * 1000 : INFINITE;
    if (WaitForSingleObject(process.hProcess, wait) == WAIT_TIMEOUT) {
      TerminateProcess(process.hProcess, 1);
      // Termination is not immediate; without this second wait the exit code could still read as
      // "still active". The code is then 1, so only `timedOut` tells this from a plain failure.
      WaitForSingleObject(process.hProcess, INFINITE);
      ran.timedOut = true;
    }
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    ran.status = static_cast<int>(code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
  CloseHandle(out);
  CloseHandle(err);
  const auto o = fixtures::ReadFile(dir / "out");
  const auto e = fixtures::ReadFile(dir / "err");
  ran.out.assign(o.begin(), o.end());
  ran.err.assign(e.begin(), e.end());
  return ran;
}

}  // namespace hvxtest
