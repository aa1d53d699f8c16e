#include "tools/hvxhost/batch/folder_walk.h"

#include "aiff/aiff_layout.h"
#include "tools/hvxhost/output/temporary_name.h"
#include "tools/hvxhost/platform/file_identity.h"
#include "tools/hvxhost/platform/readable_file.h"
#include "tools/hvxhost/text/path_text.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <set>
#include <system_error>

namespace hvxhost {

namespace fs = std::filesystem;

namespace {

std::string Reason(const std::error_code& error) { return error.message(); }

class Walker {
 public:
  Walker(std::vector<ScanEntry>& out, WalkCounts& counts, std::set<FileIdentity> notWalked,
         const std::function<void(size_t)>& found)
      : out_(out), counts_(counts), notWalked_(std::move(notWalked)), found_(found) {}

  void Root(const fs::path& root) {
    // A device named as it is ("NUL" on Windows has no status to read).
    if (const ReadableFile looked(root); looked.problem() == kNotRegular) {
      return Add(root, looked.problem());
    }
    std::error_code error;
    const fs::file_status linkStatus = EntryStatus(root, false, error);
    if (error) return Add(root, Reason(error));
    const fs::file_status status = EntryStatus(root, true, error);
    if (fs::is_symlink(linkStatus) && error) return Add(root, "broken symbolic link");
    if (error) return Add(root, Reason(error));
    // A folder named on the command line is walked even through a link.
    if (fs::is_directory(status)) return Folder(root, IdentityOf(root));
    // A file named on the command line is scanned whatever its name.
    namedFiles_ = true;
    Add(root, "");
  }

  // A file named on the command line and found in a named folder too is
  // listed once, where it first comes. Only then is every file's identity
  // asked for: a walk of folders alone lists each file once already.
  void ListEachFileOnce() {
    if (!namedFiles_) return;
    std::set<FileIdentity> listed;
    std::erase_if(out_, [&](const ScanEntry& entry) {
      const auto identity = entry.problem.empty() ? IdentityOf(entry.path) : std::nullopt;
      return identity && !listed.insert(*identity).second;
    });
  }

 private:
  void Add(const fs::path& path, std::string problem) {
    out_.push_back({path, std::move(problem)});
    if (found_) found_(out_.size());
  }

  void Folder(const fs::path& folder, const std::optional<FileIdentity>& identity) {
    // Never twice into the same folder, whatever leads there (a folder named
    // inside another named one, a link not known as one): its files are
    // listed once and no walk loops.
    if (identity && notWalked_.count(*identity) != 0) return;
    if (identity && !entered_.insert(*identity).second) return;
    std::error_code error;
    std::vector<fs::path> names = FolderEntries(folder, error);
    if (error && names.empty()) return Add(folder, Reason(error));
    if (error) Add(folder, "folder not read to its end: " + Reason(error));
    std::sort(names.begin(), names.end());
    for (const fs::path& path : names) Child(path, identity);
  }

  void Child(const fs::path& path, const std::optional<FileIdentity>& parent) {
    std::error_code error;
    const fs::file_status linkStatus = EntryStatus(path, false, error);
    if (error) return Add(path, Reason(error));
    const bool link = fs::is_symlink(linkStatus);
    const fs::file_status status = link ? EntryStatus(path, true, error) : linkStatus;
    if (link && error) return Add(path, "broken symbolic link");
    if (error) return Add(path, Reason(error));
    if (fs::is_directory(status)) {
      if (link) {
        ++counts_.folderLinks;
      } else {
        Folder(path, parent ? IdentityWithin(path, *parent) : IdentityOf(path));
      }
      return;
    }
    if (IsTemporaryName(path)) {
      counts_.leftovers.push_back(path);
      return;
    }
    if (!fs::is_regular_file(status)) {
      // Devices, pipes and sockets are not read; one named as a sound file is
      // listed as what it is.
      if (HasAiffExtension(path)) return Add(path, kNotRegular);
      ++counts_.otherFiles;
      return;
    }
    if (HasAiffExtension(path)) return Add(path, "");
    try {
      if (HasAiffHeader(path)) return Add(path, "");
      ++counts_.otherFiles;
    } catch (const std::system_error& unreadable) {
      Add(path, Reason(unreadable.code()));
    }
  }

  std::vector<ScanEntry>& out_;
  WalkCounts& counts_;
  std::set<FileIdentity> entered_;
  const std::set<FileIdentity> notWalked_;
  const std::function<void(size_t)>& found_;
  bool namedFiles_ = false;
};

}  // namespace

std::vector<ScanEntry> CollectScanEntries(const std::vector<fs::path>& roots, WalkCounts& counts,
                                          const std::vector<fs::path>& notWalked,
                                          const std::function<void(size_t)>& found) {
  std::vector<ScanEntry> entries;
  std::set<FileIdentity> skipped;
  for (const fs::path& folder : notWalked) {
    if (const auto identity = IdentityOf(folder)) skipped.insert(*identity);
  }
  Walker walker(entries, counts, std::move(skipped), found);
  for (const fs::path& root : roots) walker.Root(root);
  walker.ListEachFileOnce();
  return entries;
}

bool HasAiffExtension(const fs::path& path) {
  const std::string extension = LowercaseExtension(path);
  return extension == ".aif" || extension == ".aiff" || extension == ".aifc";
}

bool HasAiffHeader(const fs::path& path) {
  const ReadableFile file(path);
  if (!file.opened()) throw std::system_error(file.error());
  if (!file.problem().empty()) return false;  // a device or a pipe is not read
  errno = 0;
  std::ifstream in(file.reach(), std::ios::binary);
  if (!in) throw std::system_error(errno != 0 ? errno : EIO, std::generic_category());
  uint8_t header[aiff::form::kSize] = {};
  in.read(reinterpret_cast<char*>(header), sizeof header);
  return aiff::IsAiffForm(header, static_cast<uint64_t>(in.gcount()));
}

}  // namespace hvxhost
