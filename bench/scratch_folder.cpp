#include "bench/scratch_folder.h"

#include <unistd.h>
#include <csignal>
#include <cstring>
#include <stdexcept>

namespace bench {
namespace {

// Paths kept where a signal handler may use them: unlink and rmdir are safe
// there, std::filesystem is not.
constexpr size_t kMaxPaths = 32;
constexpr size_t kMaxPath = 4096;
char paths[kMaxPaths][kMaxPath];
size_t pathCount = 0;

void RemoveAll() {
  for (size_t i = 1; i < pathCount; ++i) ::unlink(paths[i]);
  if (pathCount != 0) ::rmdir(paths[0]);
}

extern "C" void OnSignal(int signal) {
  RemoveAll();
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

void Keep(const std::filesystem::path& path) {
  const std::string text = path.string();
  if (pathCount == kMaxPaths || text.size() >= kMaxPath) {
    throw std::runtime_error("too many or too long scratch paths");
  }
  std::memcpy(paths[pathCount], text.c_str(), text.size() + 1);
  ++pathCount;
}

}  // namespace

ScratchFolder::ScratchFolder(const std::vector<std::string>& names)
    : path_(std::filesystem::temp_directory_path() / ("dz-bench-" + std::to_string(::getpid()))) {
  std::filesystem::create_directories(path_);
  Keep(path_);
  for (const std::string& name : names) Keep(path_ / name);
  // A closed pipe then fails the writes instead of ending the run.
  std::signal(SIGPIPE, SIG_IGN);
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) std::signal(signal, OnSignal);
}

ScratchFolder::~ScratchFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
  pathCount = 0;
}

}  // namespace bench
