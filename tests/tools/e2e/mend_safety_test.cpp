// hvxhost mend on a library as a person meets it: what it must never write
// over or delete, a source changed while it is mended, the attributes and
// links of a file replaced in place, and runs stopped by a signal or a dead
// worker, which leave no unfinished copy behind.
#include "tests/fixtures/aiff_builder.h"
#include "tests/tools/e2e/hvxhost_support.h"
#include "tools/hvxhost/output/temporary_name.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using fixtures::AiffBuilder;
using fixtures::Bytes;
using hvxtest::Hvxhost;

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// A little-endian file: mend makes a big-endian copy of it.
void WriteToMend(const fs::path& path, uint8_t seed = 1) {
  fs::create_directories(path.parent_path());
  fixtures::WriteFile(path, AiffBuilder("AIFC")
                                .Chunk("COMM", fixtures::CommData(1, 4, 16, 44100, "sowt", ""))
                                .Chunk("SSND", fixtures::SsndData({seed, 0, 2, 0, 3, 0, 4, 0}))
                                .Build());
}

// A file the host imports as it is.
void WriteClean(const fs::path& path) {
  fs::create_directories(path.parent_path());
  fixtures::WriteFile(path, AiffBuilder("AIFF")
                                .Chunk("COMM", fixtures::CommData(1, 2, 16, 44100, "", ""))
                                .Chunk("SSND", fixtures::SsndData({0, 1, 0, 2}))
                                .Build());
}

// Every unfinished copy under `folder`.
std::vector<std::string> Leftovers(const fs::path& folder) {
  std::vector<std::string> found;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (hvxhost::IsTemporaryName(entry.path())) found.push_back(entry.path().string());
  }
  return found;
}

// The files that a paused mend made in `pauses` (one for each file paused
// before its copy is put in place), once there are `count` of them.
// `mend JOBS DIR/lib -o DIR/out` started in a child, each copy pausing before
// it is put in place (DIR/pauses); with `ownGroup`, in a process group of its
// own, to be signalled as a terminal signals one. The child, or -1.
pid_t StartPausedMend(const fs::path& dir, const char* jobs, bool ownGroup) {
  fs::create_directory(dir / "pauses");
  const std::string pauses = (dir / "pauses").string();
  const std::string lib = (dir / "lib").string();
  const std::string out = (dir / "out").string();
  const pid_t parent = ::fork();
  if (parent == 0) {
    if (ownGroup) ::setpgid(0, 0);
    ::setenv("HVXHOST_TEST_PAUSE_BEFORE_REPLACE", pauses.c_str(), 1);
    std::freopen("/dev/null", "w", stdout);
    ::execl(HVXHOST_PATH, HVXHOST_PATH, "mend", jobs, lib.c_str(), "-o", out.c_str(),
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  return parent;
}

std::vector<fs::path> WaitForPauses(const fs::path& pauses, size_t count) {
  std::vector<fs::path> found;
  for (int tries = 0; tries < 3000 && found.size() < count; ++tries) {
    found.clear();
    for (const auto& entry : fs::directory_iterator(pauses)) {
      if (entry.path().extension() == ".paused") found.push_back(entry.path());
    }
    if (found.size() < count) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return found;
}

std::string PauseEnvironment(const fs::path& pauses) {
  return "HVXHOST_TEST_PAUSE_BEFORE_REPLACE='" + pauses.string() + "'";
}

// A user's own files in OUTDIR, and OUTDIR inside the library: what is there
// is left as it is and reported, OUTDIR is never read as a source, and only
// --force replaces what was there.
TEST(MendSafety, NothingInOutdirIsWrittenOverOrReadUnlessForced) {
  fixtures::TempDir dir;
  const fs::path lib = dir / "Lib";
  const fs::path out = lib / "out";
  WriteToMend(lib / "a.aifc");
  WriteClean(lib / "clean.aif");
  fs::create_directories(out);
  fixtures::WriteFile(out / "a.aifc", {'m', 'i', 'n', 'e'});
  fixtures::WriteFile(out / "clean.aif", {'o', 'w', 'n'});
  fs::permissions(out / "clean.aif", fs::perms::owner_read);
  WriteToMend(out / "old" / "b.aifc");  // as if from a run before

  for (const bool dryRun : {true, false}) {
    std::vector<std::string> args = {"mend", "--link-unchanged", lib.string(), "-o", out.string()};
    if (dryRun) args.push_back("--dry-run");
    const auto run = Hvxhost(args);
    EXPECT_EQ(run.status, 1) << run.out << run.err;
    EXPECT_TRUE(Contains(run.out, "cannot  " + (lib / "a.aifc").string() + ": " +
                                      (out / "a.aifc").string() +
                                      " is there already and was not written by this run; "
                                      "--force replaces it"))
        << run.out;
    EXPECT_FALSE(Contains(run.out, (out / "old").string())) << run.out;
    // Each could be mended or needs nothing: what stands in its place is
    // counted apart from what cannot be mended.
    EXPECT_TRUE(Contains(run.out, dryRun ? "2 files: 0 to mend, 1 need nothing, 0 cannot be "
                                           "mended, 1 not written (its place is taken), 0 failed\n"
                                         : "2 files: 0 mended, 0 need nothing, 0 cannot be "
                                           "mended, 2 not written (their place is taken), 0 "
                                           "failed\n"))
        << run.out;
  }
  EXPECT_EQ(fixtures::ReadFile(out / "a.aifc"), (Bytes{'m', 'i', 'n', 'e'}));
  EXPECT_EQ(fixtures::ReadFile(out / "clean.aif"), (Bytes{'o', 'w', 'n'}));
  EXPECT_FALSE(fs::exists(out / "out"));

  const auto forced =
      Hvxhost({"mend", "--link-unchanged", "--force", lib.string(), "-o", out.string()});
  EXPECT_EQ(forced.status, 0) << forced.out << forced.err;
  EXPECT_TRUE(Contains(forced.out, "2 files: 1 mended, 1 need nothing, 0 cannot")) << forced.out;
  EXPECT_NE(fixtures::ReadFile(out / "a.aifc"), (Bytes{'m', 'i', 'n', 'e'}));
  EXPECT_TRUE(fs::equivalent(out / "clean.aif", lib / "clean.aif"));
  EXPECT_FALSE(fs::exists(out / "out"));
}

// OUTDIR that is the folder mended, however it is spelt or reached, or a
// copy that would go onto its own source: nothing is written, --force or not.
TEST(MendSafety, ASourceIsReplacedOnlyInPlace) {
  fixtures::TempDir dir;
  const fs::path lib = dir / "S";
  WriteToMend(lib / "a.aifc");
  const Bytes original = fixtures::ReadFile(lib / "a.aifc");
  fs::create_directory_symlink(lib, dir / "link");
  const std::string cd = "cd '" + dir.path().string() + "' &&";
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* says;
    const char* summary = nullptr;  // the files whose copy's place is taken, counted apart
  };
  const char* kFolder = "is the folder";
  const char* kItself = "which is the file itself; only --in-place replaces a source";
  const char* kOneTaken =
      "1 file: 0 mended, 0 need nothing, 0 cannot be mended, 1 not written (its place is "
      "taken), 0 failed\n";
  const char* kOneOfTwoTaken =
      "2 files: 1 to mend, 0 need nothing, 0 cannot be mended, 1 not written (its place is "
      "taken), 0 failed\n";
  // Another name (a hard link) of a file in S, in a folder the run mends.
  fs::create_directories(dir / "lib2");
  fs::create_hard_link(lib / "a.aifc", dir / "lib2" / "x.aifc");
  WriteToMend(dir / "other" / "a.aifc", 7);
  const std::vector<Case> cases = {
      {{"S", "-o", "S"}, 2, kFolder},
      {{"S", "-o", "S/"}, 2, kFolder},
      {{"S", "-o", "./S"}, 2, kFolder},
      {{"./S/", "-o", "S"}, 2, kFolder},
      {{"S", "-o", "link"}, 2, kFolder},
      // A file named goes to OUTDIR itself: there, it is its own source.
      {{"S/a.aifc", "-o", "./S"}, 1, kItself, kOneTaken},
      {{"link/a.aifc", "-o", "S"}, 1, kItself, kOneTaken},
      {{"link", "-o", "S"}, 2, kFolder},
      // A copy that would go onto another file the run mends.
      {{"--dry-run", "other", "lib2", "-o", "S"},
       1,
       "which is a file this run mends",
       kOneOfTwoTaken},
      // Two copies to one place.
      {{"--dry-run", "other/a.aifc", "link/a.aifc", "-o", "out"},
       1,
       "its copy would go where the copy of other/a.aifc goes",
       kOneOfTwoTaken},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"mend", "--force"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const auto run = Hvxhost(args, cd);
    std::string shown;
    for (const std::string& arg : c.args) shown += arg + " ";
    EXPECT_EQ(run.status, c.status) << shown << "\n" << run.out << run.err;
    EXPECT_TRUE(Contains(run.out + run.err, c.says)) << shown << "\n" << run.out << run.err;
    if (c.summary != nullptr) {
      EXPECT_TRUE(Contains(run.out, c.summary)) << shown << "\n" << run.out;
      // JSON's byVerdict counts them under "cannot", as their records say.
      args.push_back("--json");
      const auto summary = nlohmann::json::parse(Hvxhost(args, cd).out).at("summary");
      EXPECT_EQ(summary.at("byVerdict").at("cannot"), 1) << shown << summary.dump();
      EXPECT_EQ(summary.at("placeTaken"), 1) << shown << summary.dump();
    }
    EXPECT_EQ(fixtures::ReadFile(lib / "a.aifc"), original) << shown;
    EXPECT_EQ(hvxtest::Listing(lib), (std::vector<std::string>{"a.aifc"})) << shown;
  }
}

// An editor saves the file (a new file renamed over it) or a program adds
// to it while it is mended: the new content stays, and the mend fails.
TEST(MendSafety, ASourceChangedWhileItIsMendedIsNotReplaced) {
  struct Case {
    const char* name;
    bool inPlace;
    bool renamed;  // a new file renamed over it; else written in place
  };
  for (const Case c :
       {Case{"saved over, in place", true, true}, Case{"written to, in place", true, false},
        Case{"saved over, to OUTDIR", false, true}}) {
    fixtures::TempDir dir;
    const fs::path file = dir / "lib" / "take.aifc";
    WriteToMend(file, 1);
    fs::create_directory(dir / "pauses");
    std::vector<std::string> args = {"mend", "-j", "2", file.string()};
    if (c.inPlace) {
      args.push_back("--in-place");
    } else {
      args.insert(args.end(), {"-o", (dir / "out").string()});
    }
    auto running = std::async(std::launch::async,
                              [&] { return Hvxhost(args, PauseEnvironment(dir / "pauses")); });
    const std::vector<fs::path> paused = WaitForPauses(dir / "pauses", 1);
    ASSERT_EQ(paused.size(), 1u) << c.name;
    WriteToMend(dir / "new.aifc", 9);
    const Bytes changed = fixtures::ReadFile(dir / "new.aifc");
    if (c.renamed) {
      fs::rename(dir / "new.aifc", file);
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));  // a later modification time
      std::ofstream(file, std::ios::binary | std::ios::app) << "more";
    }
    fs::remove(paused[0]);
    const auto run = running.get();
    EXPECT_EQ(run.status, 1) << c.name << "\n" << run.out << run.err;
    EXPECT_TRUE(Contains(run.out, "failed  " + file.string() + ": changed while it was mended"))
        << c.name << "\n"
        << run.out;
    if (c.renamed) {
      EXPECT_EQ(fixtures::ReadFile(file), changed) << c.name;
    }
    EXPECT_EQ(Leftovers(dir.path()), std::vector<std::string>{}) << c.name;
    EXPECT_FALSE(fs::exists(dir / "out" / "take.aifc")) << c.name;
  }

  // A file made where the copy goes, meanwhile: it stays.
  fixtures::TempDir dir;
  WriteToMend(dir / "lib" / "take.aifc");
  fs::create_directories(dir / "pauses");
  fs::create_directories(dir / "out");
  auto running = std::async(std::launch::async, [&] {
    return Hvxhost({"mend", (dir / "lib").string(), "-o", (dir / "out").string()},
                   PauseEnvironment(dir / "pauses"));
  });
  const std::vector<fs::path> paused = WaitForPauses(dir / "pauses", 1);
  ASSERT_EQ(paused.size(), 1u);
  fixtures::WriteFile(dir / "out" / "take.aifc", {'m', 'i', 'n', 'e'});
  fs::remove(paused[0]);
  const auto run = running.get();
  EXPECT_EQ(run.status, 1) << run.out << run.err;
  EXPECT_TRUE(Contains(run.out, "has come to exist meanwhile, and is not written over")) << run.out;
  EXPECT_EQ(fixtures::ReadFile(dir / "out" / "take.aifc"), (Bytes{'m', 'i', 'n', 'e'}));
  EXPECT_EQ(Leftovers(dir.path()), std::vector<std::string>{});
}

// A user's extended attribute and ACL, the permission bits: the mended file
// is still theirs. A file with a second name is not parted from it unless
// forced.
TEST(MendSafety, InPlaceKeepsAttributesAndLinks) {
  fixtures::TempDir dir;
  const fs::path file = dir / "take.aifc";
  WriteToMend(file);
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                            fs::perms::others_read);
  const std::string tag = "drums, 120 bpm";
  if (::setxattr(file.c_str(), "user.comment", tag.data(), tag.size(), 0) != 0) {
    GTEST_SKIP() << "this file system takes no user.* extended attributes: "
                 << std::strerror(errno);
  }
  // An ACL that gives user 4242 read: version 2, then (tag, permissions, id).
  const auto entry = [](uint16_t type, uint16_t perm, uint32_t id) {
    return Bytes{static_cast<uint8_t>(type),     static_cast<uint8_t>(type >> 8),
                 static_cast<uint8_t>(perm),     static_cast<uint8_t>(perm >> 8),
                 static_cast<uint8_t>(id),       static_cast<uint8_t>(id >> 8),
                 static_cast<uint8_t>(id >> 16), static_cast<uint8_t>(id >> 24)};
  };
  Bytes acl = {2, 0, 0, 0};
  for (const Bytes& e :
       {entry(0x01, 6, 0xFFFFFFFF), entry(0x02, 4, 4242), entry(0x04, 4, 0xFFFFFFFF),
        entry(0x10, 4, 0xFFFFFFFF), entry(0x20, 4, 0xFFFFFFFF)}) {
    acl.insert(acl.end(), e.begin(), e.end());
  }
  const bool hasAcl =
      ::setxattr(file.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) == 0;
  const auto attribute = [&](const char* name) {
    std::string value(256, '\0');
    const ssize_t size = ::getxattr(file.c_str(), name, value.data(), value.size());
    value.resize(size < 0 ? 0 : static_cast<size_t>(size));
    return value;
  };
  const std::string aclBefore = attribute("system.posix_acl_access");
  const auto permsBefore = fs::status(file).permissions();

  const auto run = Hvxhost({"mend", "--in-place", file.string()});
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_TRUE(Contains(run.out, "1 file: 1 mended")) << run.out;
  EXPECT_EQ(attribute("user.comment"), tag);
  if (hasAcl) {
    EXPECT_EQ(attribute("system.posix_acl_access"), aclBefore);
  } else {
    std::cout << "(ACLs not checked: this file system takes none)\n";
  }
  EXPECT_EQ(fs::status(file).permissions(), permsBefore);

  // Two names for one file: left as it is, and why; --force replaces the
  // name given.
  WriteToMend(dir / "linked.aifc");
  fs::create_hard_link(dir / "linked.aifc", dir / "other-name.aifc");
  const Bytes original = fixtures::ReadFile(dir / "linked.aifc");
  const auto refused = Hvxhost({"mend", "--in-place", (dir / "linked.aifc").string()});
  EXPECT_EQ(refused.status, 1);
  EXPECT_TRUE(Contains(refused.out, "has 2 names (hard links)")) << refused.out;
  EXPECT_EQ(fixtures::ReadFile(dir / "linked.aifc"), original);
  const auto forced = Hvxhost({"mend", "--in-place", "-f", (dir / "linked.aifc").string()});
  EXPECT_EQ(forced.status, 0) << forced.out;
  EXPECT_NE(fixtures::ReadFile(dir / "linked.aifc"), original);
  EXPECT_EQ(fixtures::ReadFile(dir / "other-name.aifc"), original);
}

TEST(MendSafety, InPlaceKeepsOwnerAndGroup) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root may give a file to another owner";
  fixtures::TempDir dir;
  const fs::path file = dir / "take.aifc";
  WriteToMend(file);
  ASSERT_EQ(::chown(file.c_str(), 4242, 4343), 0);
  const auto run = Hvxhost({"mend", "--in-place", file.string()});
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  struct stat status {};
  ASSERT_EQ(::stat(file.c_str(), &status), 0);
  EXPECT_EQ(status.st_uid, 4242u);
  EXPECT_EQ(status.st_gid, 4343u);
}

// What an interrupted run left is passed over by scan and mend alike, and
// named as what it is.
TEST(MendSafety, UnfinishedCopiesAreNamedAndPassedOver) {
  fixtures::TempDir dir;
  WriteClean(dir / "lib" / "kick.aif");
  const fs::path leftover = hvxhost::TemporaryNameFor(dir / "lib" / "kick.aif", "0123456789abcdef");
  WriteToMend(leftover);
  WriteToMend(dir / "lib" / ".hvxhost-1234567.tmp");  // as older versions named them
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"scan", (dir / "lib").string()},
        std::vector<std::string>{"mend", "--dry-run", (dir / "lib").string(), "-o",
                                 (dir / "out").string()}}) {
    const auto run = Hvxhost(args);
    EXPECT_EQ(run.status, 0) << args[0] << "\n" << run.out << run.err;
    EXPECT_TRUE(Contains(run.out, "not read: " + leftover.string() +
                                      ": the unfinished copy of an interrupted"))
        << run.out;
    EXPECT_TRUE(Contains(run.out, "not read: " + (dir / "lib" / ".hvxhost-1234567.tmp").string()))
        << run.out;
    EXPECT_TRUE(Contains(run.out, args[0] == "scan" ? "1 file" : "1 file: 0 to mend")) << run.out;
  }
  EXPECT_EQ(leftover.filename().string().rfind(".kick.aif.hvxhost-unfinished-", 0), 0u);
}

// A worker killed while its copy is written: the run goes on, the file is
// reported, and the parent removes what the worker left.
TEST(MendSafety, AWorkerThatDiesLeavesNoCopyBehind) {
  fixtures::TempDir dir;
  for (const char* name : {"a.aifc", "b.aifc", "c.aifc"}) WriteToMend(dir / "lib" / name);
  fs::create_directory(dir / "pauses");
  auto running = std::async(std::launch::async, [&] {
    return Hvxhost({"mend", "-j", "2", (dir / "lib").string(), "-o", (dir / "out").string()},
                   PauseEnvironment(dir / "pauses"));
  });
  const std::vector<fs::path> paused = WaitForPauses(dir / "pauses", 1);
  ASSERT_FALSE(paused.empty());
  ASSERT_FALSE(Leftovers(dir / "out").empty()) << "the paused worker has its copy written";
  ::kill(std::stoi(paused[0].stem().string()), SIGKILL);
  fs::remove(paused[0]);
  // The others go on unpaused.
  for (int tries = 0;
       tries < 3000 && running.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready;
       ++tries) {
    for (const auto& entry : fs::directory_iterator(dir / "pauses")) fs::remove(entry.path());
  }
  const auto run = running.get();
  EXPECT_EQ(run.status, 1) << run.out << run.err;
  EXPECT_TRUE(Contains(run.out, "the worker reading it died of signal 9")) << run.out;
  EXPECT_TRUE(Contains(run.out, "3 files: 2 mended, 0 need nothing, 0 cannot be mended, 1 failed"))
      << run.out;
  EXPECT_EQ(Leftovers(dir / "out"), std::vector<std::string>{});
}

// SIGINT or SIGTERM to the parent alone, or to the whole group as a
// terminal's Ctrl-C sends it, while every worker has a copy half done: the
// workers are ended, every unfinished copy removed, and the run ends as the
// signal ends a process.
TEST(MendSafety, AnInterruptedFolderMendLeavesNothingBehind) {
  struct Case {
    int signal;
    bool group;
  };
  for (const Case c :
       {Case{SIGINT, false}, Case{SIGTERM, false}, Case{SIGINT, true}, Case{SIGTERM, true}}) {
    const std::string name = std::string(c.signal == SIGINT ? "SIGINT" : "SIGTERM") +
                             (c.group ? " to the group" : " to the parent");
    fixtures::TempDir dir;
    for (int i = 0; i < 8; ++i) WriteToMend(dir / "lib" / ("take" + std::to_string(i) + ".aifc"));
    const pid_t parent = StartPausedMend(dir.path(), "-j3", true);
    ASSERT_GE(parent, 0);
    const std::vector<fs::path> paused = WaitForPauses(dir / "pauses", 3);
    EXPECT_EQ(paused.size(), 3u) << name;
    EXPECT_EQ(Leftovers(dir / "out").size(), 3u) << name;
    ::kill(c.group ? -parent : parent, c.signal);
    int status = 0;
    ASSERT_EQ(::waitpid(parent, &status, 0), parent);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal)
        << name << ": status " << status;
    EXPECT_EQ(Leftovers(dir / "out"), std::vector<std::string>{}) << name;
    for (const fs::path& pause : paused) {
      const pid_t worker = std::stoi(pause.stem().string());
      EXPECT_TRUE(::kill(worker, 0) != 0 && errno == ESRCH) << name << ": worker " << worker;
    }
  }
}

#ifdef __linux__
// The parent killed outright: on Linux its workers are told (SIGTERM) and
// remove their unfinished copies themselves.
TEST(MendSafety, WorkersOfAKilledParentLeaveNothingBehind) {
  fixtures::TempDir dir;
  for (int i = 0; i < 4; ++i) WriteToMend(dir / "lib" / ("take" + std::to_string(i) + ".aifc"));
  const pid_t parent = StartPausedMend(dir.path(), "-j2", false);
  ASSERT_GE(parent, 0);
  ASSERT_EQ(WaitForPauses(dir / "pauses", 2).size(), 2u);
  ASSERT_EQ(Leftovers(dir / "out").size(), 2u);
  ::kill(parent, SIGKILL);
  int status = 0;
  ASSERT_EQ(::waitpid(parent, &status, 0), parent);
  // The workers are no children of this process: their end is seen in
  // what they leave.
  std::vector<std::string> left = Leftovers(dir / "out");
  for (int tries = 0; tries < 1000 && !left.empty(); ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    left = Leftovers(dir / "out");
  }
  EXPECT_EQ(left, std::vector<std::string>{});
}
#endif

}  // namespace
