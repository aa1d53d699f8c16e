#include "tests/tools/run/run_process.h"

#include "tests/fixtures/temp_files.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace hvxtest {

Ran RunHvxhost(const std::vector<std::string>& args) {
  fixtures::TempDir dir;
  const std::string out = (dir / "out").string();
  const std::string err = (dir / "err").string();
  std::vector<char*> argv = {const_cast<char*>(HVXHOST_PATH)};
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  Ran ran;
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 1);
    ::dup2(::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 2);
    ::execv(HVXHOST_PATH, argv.data());
    ::_exit(127);
  }
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child) return ran;
  ran.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  const auto o = fixtures::ReadFile(out);
  const auto e = fixtures::ReadFile(err);
  ran.out.assign(o.begin(), o.end());
  ran.err.assign(e.begin(), e.end());
  return ran;
}

}  // namespace hvxtest
