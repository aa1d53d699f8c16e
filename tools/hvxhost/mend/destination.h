// What mend may write over, decided by which file a path leads to (device
// and inode; volume serial number and file index on Windows), never by its
// text: a copy goes only where nothing is, or with --force over a file that
// is no source of the run; a source is replaced only in place, only by its
// own checked copy, only while it is still the file that was read, and not
// while another name (a hard link) leads to it unless forced.
#pragma once

#include "tools/hvxhost/platform/file_identity.h"
#include "tools/hvxhost/platform/readable_file.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace hvxhost {

// Every file the run reads, held by file index: the volume of a source is
// asked only where another file's index is the source's.
class RunSources {
 public:
  void Add(const std::filesystem::path& source);
  // Whether `identity` is a source's: a source of its index is taken to be
  // it unless the source's name now leads to a file on another volume.
  bool Holds(const FileIdentity& identity) const;

 private:
  std::multimap<uint64_t, std::filesystem::path> byIndex_;
};

struct DestinationRules {
  bool force = false;
  bool inPlace = false;
  RunSources sources;  // every file the run reads
};

// Why the copy of `source` is not to be written to `destination`; empty
// when it may be.
std::string DestinationProblem(const std::filesystem::path& source,
                               const std::filesystem::path& destination,
                               const DestinationRules& rules);

// Which file a source is and what it held when it was read, to tell that it
// was changed or replaced meanwhile.
struct SourceState {
  FileIdentity identity;
  uint64_t size = 0;
  std::filesystem::file_time_type modified;
  bool operator==(const SourceState&) const = default;
};
std::optional<SourceState> StateOf(const std::filesystem::path& path);
// The state of a file held open, asked of its handle where it can be; the
// identity's volume is left 0, to be asked only once a copy of it is to be
// put in place.
std::optional<SourceState> StateOf(const ReadableFile& held);

// For the tests only: where HVXHOST_TEST_PAUSE_BEFORE_REPLACE names a
// folder, the mend of a file makes "PID.paused" in it (holding the source's
// path) once its copy is checked, and waits until that file is removed
// before it looks at the source again and puts the copy in place.
void PauseForTest(const std::filesystem::path& source);

}  // namespace hvxhost
