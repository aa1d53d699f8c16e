/*
 * Decides whether a mended copy may be written to its destination, and records what a source
 * looked like so that a later change shows. DestinationProblem compares file identities, and asks
 * the run's RunSources, filled beforehand through Add, whether the destination is one of them. The
 * two StateOf functions take the state from a path or from a file already held open.
 */
#include "tools/hvxhost/mend/destination.h"

#include "tools/hvxhost/text/path_text.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <system_error>
#include <thread>

#ifdef _WIN32
#  include <process.h>
#else
#  include <unistd.h>
#endif

namespace hvxhost {

namespace fs = std::filesystem;

std::string DestinationProblem(const fs::path& source, const fs::path& destination,
                               const DestinationRules& rules) {
  std::error_code error;
  // In place, only the link count matters: with 2 names and no force it is refused, while a count
  // that cannot be had does not stop it.
  if (rules.inPlace) {
    const auto links = LinkCountOf(source);
    if (links && *links > 1 && !rules.force) {
      return "has " + std::to_string(*links) +
             " names (hard links), and replacing it would part them: the others would keep "
             "the file as it is; --force replaces this name";
    }
    return "";
  }
  // A link that leads nowhere is there all the same: it is not followed to
  // make a file elsewhere.
  if (!fs::exists(fs::symlink_status(destination, error))) return "";
  const auto identity = IdentityOf(destination);
  // The first test matters: two identities that both could not be had would compare equal.
  if (identity && identity == IdentityOf(source)) {
    return "its copy would go to " + ShowPath(destination) +
           ", which is the file itself; only --in-place replaces a source";
  }
  // Stands before the force test, so --force does not open the way to another source of the run.
  if (identity && rules.sources.Holds(*identity)) {
    return "its copy would go to " + ShowPath(destination) +
           ", which is a file this run mends; it is not written over";
  }
  if (!rules.force) {
    return ShowPath(destination) +
           " is there already and was not written by this run; --force replaces it";
  }
  return "";
}

void RunSources::Add(const fs::path& source) {
  if (const auto index = FileIndexOf(source)) byIndex_.emplace(*index, source);
}

bool RunSources::Holds(const FileIdentity& identity) const {
  const auto [from, to] = byIndex_.equal_range(identity.index);
  for (auto source = from; source != to; ++source) {
    const auto now = IdentityOf(source->second);
    // A source whose identity can no longer be had counts as a match, which errs towards refusing
    // the write.
    if (!now || now->volume == identity.volume) return true;
  }
  return false;
}

std::optional<SourceState> StateOf(const fs::path& path) {
  const auto identity = IdentityOf(path);
  if (!identity) return std::nullopt;
  std::error_code error;
  SourceState state;
  state.identity = *identity;
  state.size = fs::file_size(path, error);
  if (error) return std::nullopt;
  state.modified = fs::last_write_time(path, error);
  if (error) return std::nullopt;
  return state;
}

std::optional<SourceState> StateOf(const ReadableFile& held) {
  const auto index = held.index();
  if (!index) return std::nullopt;
  SourceState state;
  state.identity.index = *index;
  state.size = held.size();
  std::error_code error;
  state.modified = fs::last_write_time(held.reach(), error);
  if (error) return std::nullopt;
  return state;
}

void PauseForTest(const fs::path& source) {
  const char* folder = std::getenv("HVXHOST_TEST_PAUSE_BEFORE_REPLACE");
  if (folder == nullptr || *folder == '\0') return;
#ifdef _WIN32
  const auto pid = _getpid();
#else
  const auto pid = ::getpid();
#endif
  const fs::path paused = fs::path(folder) / (std::to_string(pid) + ".paused");
  // Made whole under another name first: the test reads it once it is there.
  fs::path writing = paused;
  writing += ".new";
  // The temporary stream closes at the end of this statement, so the text is written out before
  // the rename.
  std::ofstream(writing) << PathText(source);
  std::error_code renamed;
  fs::rename(writing, paused, renamed);
  // A test that forgets the file holds nothing up for long.
  std::error_code error;
  // At most 6000 waits of 10 ms, about a minute; if the rename failed, the file is not there and
  // the loop ends at once.
  for (int waited = 0; waited < 6000 && fs::exists(paused, error); ++waited) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace hvxhost
