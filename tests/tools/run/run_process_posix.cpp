/*
 * Starts hvxhost with fork and execv, waits for it and returns its exit status or signal with what
 * it wrote. The child's output goes to two files in a temporary folder, so it cannot block on a
 * full pipe while the parent only waits. The files are read once the child has been collected.
 */
#include "tests/tools/run/run_process.h"

#include "tests/fixtures/temp_files.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

namespace hvxtest {

Ran RunHvxhost(const std::vector<std::string>& args, const Limits& limits) {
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
    ::setpgid(0, 0);
    // Set between fork and execv, so the limit binds the child alone and stays in force in the
    // program it becomes.
    if (limits.memoryBytes > 0) {
      const rlimit memory{limits.memoryBytes, limits.memoryBytes};
      ::setrlimit(RLIMIT_AS, &memory);
    }
    ::execv(HVXHOST_PATH, argv.data());
    ::_exit(127);
  }
  if (child < 0) return ran;
  ::setpgid(child, child);
  int status = 0;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(limits.seconds);
  for (;;) {
    // Without a time limit this call blocks until the child ends, so `end` matters only when
    // polling. After a kill the loop goes round again to collect the child.
    const pid_t done = ::waitpid(child, &status, limits.seconds > 0 ? WNOHANG : 0);
    if (done == child) break;
    if (done < 0) return ran;
    if (std::chrono::steady_clock::now() >= end) {
      // Its process group: whatever it started goes with it.
      ::kill(-child, SIGKILL);
      ran.timedOut = true;
    }
    ::usleep(2000);
  }
  ran.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  ran.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  const auto o = fixtures::ReadFile(out);
  const auto e = fixtures::ReadFile(err);
  ran.out.assign(o.begin(), o.end());
  ran.err.assign(e.begin(), e.end());
  return ran;
}

}  // namespace hvxtest
