/*
 * Builds one command line out of the program path and the arguments, starts it as a child process
 * and waits for it to end. Its output and error go to two files in a temporary directory, not to
 * pipes, so a child that prints a lot can't block on a full pipe while this code waits. Afterwards
 * both files are read back into the result. If the process can't be started, the status stays -1
 * and both texts come from empty files.
 */
#include "tests/tools/run/run_process.h"

#include "tests/fixtures/temp_files.h"
#include "tools/hvxhost/platform/command_line.h"
#include "tools/hvxhost/platform/wide_text_windows.h"

#include <windows.h>

namespace hvxtest {

namespace {

HANDLE Capture(const std::filesystem::path& path) {
  // The TRUE makes the handle inheritable; without it the child could not write through the
  // handles named in the startup data.
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  return CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

Ran RunHvxhost(const std::vector<std::string>& args, const Limits& limits) {
  fixtures::TempDir dir;
  using hvxhost::QuotedArgument, hvxhost::WideText;
  std::wstring line = QuotedArgument(WideText(HVXHOST_PATH));
  for (const std::string& arg : args) line += L" " + QuotedArgument(WideText(arg));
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
      // TerminateProcess only requests the end, so a second wait makes sure the process is gone
      // before its exit code and files are read.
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
