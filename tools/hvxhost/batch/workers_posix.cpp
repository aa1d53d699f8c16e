#include "tools/hvxhost/batch/workers.h"

#include "tools/hvxhost/output/temp_cleanup.h"
#include "tools/hvxhost/platform/console.h"

#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <new>
#include <stdexcept>
#include <vector>

#ifdef __linux__
#  include <sys/prctl.h>
#endif

namespace hvxhost {

namespace {

using Counter = std::atomic<int64_t>;
static_assert(Counter::is_always_lock_free,
              "counters shared between processes must not need a lock");

// Memory shared by the calling process and its workers: the next item to
// take, then for each worker the item it is on (-1 between items).
class SharedCounters {
 public:
  explicit SharedCounters(unsigned workers) : size_(sizeof(Counter) * (1 + size_t{workers})) {
    void* memory =
        ::mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) throw std::runtime_error("cannot share memory with the workers");
    counters_ = static_cast<Counter*>(memory);
    new (&counters_[0]) Counter(0);
    for (unsigned w = 0; w < workers; ++w) new (&counters_[1 + w]) Counter(-1);
  }
  ~SharedCounters() { ::munmap(counters_, size_); }
  SharedCounters(const SharedCounters&) = delete;
  SharedCounters& operator=(const SharedCounters&) = delete;

  Counter& next() { return counters_[0]; }
  Counter& current(unsigned worker) { return counters_[1 + worker]; }

 private:
  size_t size_;
  Counter* counters_ = nullptr;
};

bool WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// In the child: items until none are left, each answered as "INDEX TEXT\n".
[[noreturn]] void WorkerLoop(const ParallelWork& work, SharedCounters& shared, unsigned slot,
                             int fd) {
  int status = 0;
  try {
    for (;;) {
      const auto i = static_cast<size_t>(shared.next().fetch_add(1));
      if (i >= work.count) break;
      shared.current(slot).store(static_cast<int64_t>(i));
      if (!WriteAll(fd, std::to_string(i) + " " + work.run(i) + "\n")) {
        status = 1;
        break;
      }
      shared.current(slot).store(-1);
    }
  } catch (...) {
    status = 1;  // the item it was on stays current and is reported lost
  }
  // Leaves without the calling process's exit handlers and buffers.
  ::_exit(status);
}

struct Worker {
  pid_t pid = -1;
  int fd = -1;
  std::string pending;  // bytes of a line not yet complete
  int64_t item = -1;    // the item it was last seen on, and since when
  std::chrono::steady_clock::time_point since;
  bool timedOut = false;
};

// In a new worker: on Linux it is ended when the calling process ends, even
// by SIGKILL, by a SIGTERM that lets it remove its temporary files; on every
// system it leaves at once if that has happened already.
void EndWithParent(pid_t parent) {
#ifdef __linux__
  ::prctl(PR_SET_PDEATHSIG, SIGTERM);
#endif
  // The parent may have gone before the request was made.
  if (::getppid() != parent) ::_exit(1);
}

// How long poll waits: with a limit, the workers' times are looked at ten
// times a second.
int PollTimeout(const ParallelWork& work) { return work.limit.count() > 0 ? 100 : -1; }

std::string HowItEnded(int status) {
  if (WIFSIGNALED(status)) {
    const int signal = WTERMSIG(status);
    const char* name = ::strsignal(signal);
    return "the worker reading it died of signal " + std::to_string(signal) +
           (name ? std::string(" (") + name + ")" : std::string());
  }
  return "the worker reading it stopped with status " + std::to_string(WEXITSTATUS(status));
}

// The calling process's side: its workers, each read until it has gone, and
// which items have been answered.
struct Pool {
  Pool(const ParallelWork& work_, unsigned count)
      : work(work_), shared(count), workers(count), collected(work_.count) {}

  const ParallelWork& work;
  SharedCounters shared;
  const pid_t parent = ::getpid();
  std::vector<Worker> workers;
  std::vector<bool> collected;
  unsigned running = 0;
};

void Start(Pool& pool, unsigned slot) {
  int fds[2];
  if (::pipe(fds) != 0) throw std::runtime_error("cannot start a worker: no pipe");
  const pid_t pid = ::fork();
  if (pid < 0) {
    ::close(fds[0]);
    ::close(fds[1]);
    throw std::runtime_error("cannot start a worker: fork failed");
  }
  if (pid == 0) {
    EndWithParent(pool.parent);
    ::close(fds[0]);
    for (const Worker& other : pool.workers) {
      if (other.fd >= 0) ::close(other.fd);
    }
    WorkerLoop(pool.work, pool.shared, slot, fds[1]);
  }
  ::close(fds[1]);
  RegisterWorker(pid);
  pool.workers[slot] = Worker{};
  pool.workers[slot].pid = pid;
  pool.workers[slot].fd = fds[0];
  ++pool.running;
}

// A worker on one item for longer than the limit is ended; its end is then
// read as any other.
void EndOverdue(Pool& pool) {
  if (pool.work.limit.count() == 0) return;
  const auto now = std::chrono::steady_clock::now();
  for (unsigned slot = 0; slot < pool.workers.size(); ++slot) {
    Worker& worker = pool.workers[slot];
    if (worker.fd < 0 || worker.timedOut) continue;
    const int64_t item = pool.shared.current(slot).load();
    if (item != worker.item) {
      worker.item = item;
      worker.since = now;
    } else if (item >= 0 && now - worker.since >= pool.work.limit) {
      ::kill(worker.pid, SIGKILL);
      worker.timedOut = true;
    }
  }
}

// What a worker has sent, each whole line collected; false when it has gone.
bool TakeAnswers(Pool& pool, Worker& worker) {
  char buffer[65536];
  const ssize_t n = ::read(worker.fd, buffer, sizeof buffer);
  if (n < 0 && errno == EINTR) return true;
  if (n <= 0) return false;
  worker.pending.append(buffer, static_cast<size_t>(n));
  size_t from = 0;
  for (size_t end; (end = worker.pending.find('\n', from)) != std::string::npos; from = end + 1) {
    const size_t space = worker.pending.find(' ', from);
    const size_t index = std::stoull(worker.pending.substr(from, space - from));
    pool.collected[index] = true;
    pool.work.collect(index, worker.pending.substr(space + 1, end - space - 1));
  }
  worker.pending.erase(0, from);
  return true;
}

// A worker has gone: the item it was on, if any, is lost, and a new worker
// goes on with the rest.
void Reap(Pool& pool, unsigned slot) {
  Worker& worker = pool.workers[slot];
  ::close(worker.fd);
  worker.fd = -1;
  int status = 0;
  while (::waitpid(worker.pid, &status, 0) < 0 && errno == EINTR) {
  }
  UnregisterWorker(worker.pid);
  --pool.running;
  const int64_t current = pool.shared.current(slot).exchange(-1);
  if (current < 0) return;
  if (!pool.collected[static_cast<size_t>(current)]) {
    pool.work.lost(static_cast<size_t>(current),
                   worker.timedOut ? TimedOutText(pool.work.limit) : HowItEnded(status));
  }
  if (static_cast<size_t>(pool.shared.next().load()) < pool.work.count) Start(pool, slot);
}

}  // namespace

struct EarlyWorkers::Started {};

// Forked workers start at once: none is started early.
EarlyWorkers::EarlyWorkers(const std::vector<std::string>&, unsigned) {}
EarlyWorkers::~EarlyWorkers() = default;
void EarlyWorkers::Found(size_t) {}

// Not used by the workers here, which are forked: items as lines.
void ServeWork(const std::function<std::string(const std::string&)>& run) {
  UseBinaryStandardOutput();
  std::string line;
  while (std::getline(std::cin, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t space = line.find(' ');
    if (space == std::string::npos) continue;
    std::cout << line.substr(0, space) << ' ' << run(line.substr(space + 1)) << '\n' << std::flush;
  }
}

void RunInWorkers(const ParallelWork& work) {
  const unsigned count =
      static_cast<unsigned>(std::min<size_t>(work.workers, work.count == 0 ? 1 : work.count));
  // Only a worker process can be ended when its time is up.
  if (work.count == 0 || (count <= 1 && work.limit.count() == 0)) return RunInProcess(work);

  Pool pool(work, count);
  // Nothing buffered is written twice by a child.
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  for (unsigned slot = 0; slot < count; ++slot) Start(pool, slot);

  std::vector<pollfd> polls;
  std::vector<unsigned> slots;
  while (pool.running > 0) {
    polls.clear();
    slots.clear();
    for (unsigned slot = 0; slot < count; ++slot) {
      if (pool.workers[slot].fd < 0) continue;
      polls.push_back({pool.workers[slot].fd, POLLIN, 0});
      slots.push_back(slot);
    }
    if (::poll(polls.data(), polls.size(), PollTimeout(work)) < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error("cannot wait for the workers");
    }
    EndOverdue(pool);
    for (size_t p = 0; p < polls.size(); ++p) {
      if (polls[p].revents != 0 && !TakeAnswers(pool, pool.workers[slots[p]])) {
        Reap(pool, slots[p]);
      }
    }
  }
}

}  // namespace hvxhost
