// Every command of the built hvxhost on the hostile files, on files at the
// extremes of every field, on devices and pipes and on names of every control
// byte, each run as a program of its own within a time and a memory limit: no
// input may hang it, end it by a signal or make it take time or memory out of
// proportion to what it writes. Under Wine a subset runs, within the time
// limit only.
#include "tests/fixtures/aiff_builder.h"
#include "tests/fixtures/hostile_files.h"
#include "tests/fixtures/temp_files.h"
#include "tests/tools/run/run_process.h"
#include "tools/hvxhost/text/path_text.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#  include <sys/stat.h>
#endif

#include <cstdlib>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using fixtures::Bytes;
using fixtures::NamedFile;

// A sanitizer build reserves more address space than any limit allows.
#ifdef DZ_SANITIZED
constexpr uint64_t kMemory = 0;
#else
constexpr uint64_t kMemory = uint64_t{256} << 20;
#endif
constexpr hvxtest::Limits kLimits{10, kMemory};
// Far more than a lane of 1200 columns needs, in either format.
constexpr uintmax_t kMaxPictureLane = 256 << 10;

constexpr uint32_t kFrames = 1000;

// A stereo 16-bit file whose COMM holds `rate` as its ten bytes.
Bytes WithRate(const Bytes& rate) {
  Bytes comm = fixtures::CommData(2, kFrames, 16, 44100.0);
  std::copy(rate.begin(), rate.end(), comm.begin() + 8);
  return fixtures::AiffBuilder()
      .Chunk("COMM", comm)
      .Chunk("SSND", fixtures::SsndData(fixtures::PatternSamples(kFrames, 2, 2)))
      .Build();
}

Bytes WithFrames(uint32_t frames, int16_t channels, uint32_t framesStored) {
  return fixtures::AiffBuilder()
      .Chunk("COMM", fixtures::CommData(channels, frames, 16, 48000.0))
      .Chunk("SSND", fixtures::SsndData(fixtures::PatternSamples(
                         framesStored, static_cast<uint32_t>(channels), 2)))
      .Build();
}

// Files at the ends of what each field can say: rates from a subnormal
// extended value to the largest, not a number and infinity; no, one and
// 2^32 - 1 frames; eight channels.
std::vector<NamedFile> Extremes() {
  return {
      {"rate-subnormal.aif", WithRate({0, 0, 0, 0, 0, 0, 0, 0, 0, 1})},
      {"rate-7.9e-31.aif", WithRate(fixtures::Extended(7.9e-31))},
      {"rate-1e-15.aif", WithRate(fixtures::Extended(1e-15))},
      {"rate-1e300.aif", WithRate(fixtures::Extended(1e300))},
      {"rate-largest.aif", WithRate({0x7F, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF})},
      {"rate-nan.aif", WithRate({0x7F, 0xFF, 0xC0, 0, 0, 0, 0, 0, 0, 0})},
      {"rate-infinity.aif", WithRate({0x7F, 0xFF, 0x80, 0, 0, 0, 0, 0, 0, 0})},
      {"rate-minus-infinity.aif", WithRate({0xFF, 0xFF, 0x80, 0, 0, 0, 0, 0, 0, 0})},
      {"frames-none.aif", WithFrames(0, 2, 0)},
      {"frames-one.aif", WithFrames(1, 2, 1)},
      {"frames-most.aif", WithFrames(UINT32_MAX, 2, kFrames)},
      {"channels-8.aif", WithFrames(kFrames, 8, kFrames)},
  };
}

// The hostile files and the extremes, written into `dir`.
std::vector<fs::path> WriteAll(const fixtures::TempDir& dir, bool hostileToo) {
  std::vector<NamedFile> files = Extremes();
  if (hostileToo) {
    for (NamedFile& file : fixtures::HostileFiles()) {
      file.name = "hostile-" + file.name + ".aif";
      files.push_back(std::move(file));
    }
  }
  std::vector<fs::path> paths;
  for (const NamedFile& file : files) {
    paths.push_back(dir / file.name);
    fixtures::WriteFile(paths.back(), file.bytes);
  }
  return paths;
}

std::string Text(const fs::path& path) { return hvxhost::PathText(path); }

// Ended by itself, with a status of its own, and without running out of
// memory.
void ExpectBounded(const std::vector<std::string>& args, const hvxtest::Ran& ran) {
  std::string command;
  for (const std::string& arg : args) command += " " + arg;
  EXPECT_FALSE(ran.timedOut) << "hvxhost" << command << ": still running after " << kLimits.seconds
                             << " s";
  EXPECT_EQ(ran.signal, 0) << "hvxhost" << command << "\n" << ran.err;
  EXPECT_TRUE(ran.status == 0 || ran.status == 1) << "hvxhost" << command << "\n" << ran.err;
  EXPECT_EQ(ran.err.find("bad_alloc"), std::string::npos) << "hvxhost" << command << "\n"
                                                          << ran.err;
}

hvxtest::Ran Bounded(const std::vector<std::string>& args) {
  const hvxtest::Ran ran = hvxtest::RunHvxhost(args, kLimits);
  ExpectBounded(args, ran);
  return ran;
}

#ifdef _WIN32
constexpr bool kEverything = false;  // every run under Wine takes long
#else
constexpr bool kEverything = true;
#endif

TEST(HostileInputs, InfoAndVerifyOfEveryFile) {
  fixtures::TempDir dir;
  for (const fs::path& path : WriteAll(dir, kEverything)) {
    Bounded({"info", "--json", "--chunks", Text(path)});
    if (kEverything) {
      Bounded({"info", Text(path)});
      Bounded({"verify", Text(path)});
    }
  }
}

TEST(HostileInputs, DecodeAndTrimOfEveryFile) {
  fixtures::TempDir dir;
  for (const fs::path& path : WriteAll(dir, kEverything)) {
    Bounded({"decode", Text(path), "-o", Text(dir / "out.wav")});
    Bounded({"decode", Text(path), "--start", "4294967295", "--frames", "4294967295", "-o",
             Text(dir / "out.wav")});
    if (kEverything) Bounded({"trim", Text(path), "0", "1", "-o", Text(dir / "out.aif")});
  }
}

TEST(HostileInputs, WaveformsOfEveryFileAreOfTheirOwnSize) {
  fixtures::TempDir dir;
  for (const fs::path& path : WriteAll(dir, kEverything)) {
    for (const char* name : {"out.svg", "out.png"}) {
      std::error_code ignored;
      fs::remove(dir / name, ignored);
      const hvxtest::Ran ran = Bounded({"waveform", Text(path), "-o", Text(dir / name)});
      // "drew NAME: 2 lanes, ...": the picture's size goes with its lanes.
      const size_t lanes = ran.out.find(": ", ran.out.find("drew "));
      if (fs::exists(dir / name) && lanes != std::string::npos) {
        EXPECT_LT(fs::file_size(dir / name),
                  kMaxPictureLane * std::stoul(ran.out.substr(lanes + 2)))
            << Text(path) << " " << name << "\n"
            << ran.out;
      }
      if (!kEverything) break;
    }
  }
}

// In parallel worker processes as in one: the same verdicts, in the same
// order.
TEST(HostileInputs, ScanOfThemAll) {
  fixtures::TempDir dir;
  WriteAll(dir, kEverything);
  const hvxtest::Ran one = Bounded({"scan", "--json", "-j", "1", Text(dir.path())});
  const hvxtest::Ran three = Bounded({"scan", "--json", "-j", "3", Text(dir.path())});
  EXPECT_EQ(one.out, three.out);
  EXPECT_NE(one.out.find("rate-subnormal.aif"), std::string::npos) << one.out;
  if (kEverything) Bounded({"scan", "--csv", "--verify", Text(dir.path())});
  const fixtures::TempDir mended;
  Bounded({"mend", "-o", Text(mended.path()), Text(dir.path())});
}

void SetEnvironment(const char* name, const std::string& value) {
#ifdef _WIN32
  _putenv_s(name, value.c_str());
#else
  ::setenv(name, value.c_str(), 1);
#endif
}

// The line of `out` that holds `name`.
std::string LineWith(const std::string& out, const std::string& name) {
  const size_t at = out.find(name);
  if (at == std::string::npos) return "";
  const size_t start = out.rfind('\n', at) + 1;
  return out.substr(start, out.find('\n', at) - start);
}

// A file that crashes the plug-in, or that it never finishes, costs only
// that file: its worker is ended, and the others are read.
TEST(HostileInputs, AFileThatCrashesOrHangsThePlugInCostsOnlyItself) {
  fixtures::TempDir dir;
  fixtures::WriteFile(dir / "crash.aif", WithFrames(1001, 2, 1001));
  fixtures::WriteFile(dir / "hang.aif", WithFrames(1002, 2, 1002));
  for (int i = 0; i < 4; ++i) {
    fixtures::WriteFile(dir / ("fine-" + std::to_string(i) + ".aif"), WithFrames(1000, 2, 1000));
  }
  SetEnvironment("DZ_TAMPER_TARGET", DZ_PLUGIN_PATH);
  SetEnvironment("DZ_TAMPER_CRASH_FRAMES", "1001");
  SetEnvironment("DZ_TAMPER_HANG_FRAMES", "1002");
  const hvxtest::Ran ran = Bounded({"scan", "--json", "--timeout", "2", "-j", "2", "--plugin",
                                    TAMPER_PLUGIN_PATH, Text(dir.path())});
  SetEnvironment("DZ_TAMPER_CRASH_FRAMES", "-1");
  SetEnvironment("DZ_TAMPER_HANG_FRAMES", "-1");
  EXPECT_EQ(ran.status, 1);
  const std::string crashed = LineWith(ran.out, "crash.aif");
  EXPECT_NE(crashed.find("the worker reading it"), std::string::npos) << ran.out;
  EXPECT_EQ(crashed.find("timed out"), std::string::npos) << ran.out;
  EXPECT_NE(LineWith(ran.out, "hang.aif").find("timed out after 2 s"), std::string::npos)
      << ran.out;
  for (int i = 0; i < 4; ++i) {
    EXPECT_NE(LineWith(ran.out, "fine-" + std::to_string(i)).find("\"imports\""), std::string::npos)
        << ran.out;
  }
}

#ifdef _WIN32
// Where workers are programs of their own, workers whose plug-in dies as it
// is loaded cost a file each, and the run ends instead of starting them
// again for ever.
TEST(HostileInputs, WorkersThatDieBeforeTheirFirstFileEndTheRun) {
  fixtures::TempDir dir;
  for (int i = 0; i < 3; ++i) {
    fixtures::WriteFile(dir / ("fine-" + std::to_string(i) + ".aif"), WithFrames(1000, 2, 1000));
  }
  SetEnvironment("DZ_TAMPER_TARGET", DZ_PLUGIN_PATH);
  SetEnvironment("DZ_TAMPER_CRASH_IN_WORKER", "1");
  const hvxtest::Ran ran =
      Bounded({"scan", "--json", "-j", "2", "--plugin", TAMPER_PLUGIN_PATH, Text(dir.path())});
  SetEnvironment("DZ_TAMPER_CRASH_IN_WORKER", "0");
  EXPECT_EQ(ran.status, 1);
  for (int i = 0; i < 3; ++i) {
    EXPECT_NE(LineWith(ran.out, "fine-" + std::to_string(i)).find("the worker reading it ended"),
              std::string::npos)
        << ran.out;
  }
}
#endif

// A folder that leads back to itself is entered once, and a path longer than
// Windows' old limit of 260 characters is walked and read like any other.
TEST(HostileInputs, LoopsAndLongPaths) {
  fixtures::TempDir dir;
  fs::path deep = dir.path();
  for (int i = 0; i < 6; ++i) deep /= std::string(60, static_cast<char>('a' + i));
#ifdef _WIN32
  const fs::path made = L"\\\\?\\" + fs::absolute(deep).native();
#else
  const fs::path made = deep;
#endif
  fs::create_directories(made);
  fixtures::WriteFile(made / "deep.aif", WithFrames(kFrames, 2, kFrames));
  // Where no link can be made (Windows without the right), the rest holds.
  std::error_code ignored;
  fs::create_directory_symlink(".", dir / "self", ignored);
  const hvxtest::Ran scan = Bounded({"scan", "--csv", Text(dir.path())});
  EXPECT_EQ(scan.status, 0) << scan.out << scan.err;
  const size_t first = scan.out.find("deep.aif,imports");
  EXPECT_NE(first, std::string::npos) << scan.out;
  EXPECT_EQ(scan.out.find("deep.aif", first + 1), std::string::npos) << scan.out;
  EXPECT_EQ(Bounded({"info", Text(deep / "deep.aif")}).status, 0);
  EXPECT_EQ(Bounded({"decode", Text(deep / "deep.aif"), "-o", Text(deep / "deep.wav")}).status, 0);
}

// The null device takes any output, as /dev/null does.
TEST(HostileInputs, TheNullDeviceIsWrittenThrough) {
  fixtures::TempDir dir;
  const fs::path source = dir / "source.aif";
  fixtures::WriteFile(source, WithFrames(kFrames, 2, kFrames));
#ifdef _WIN32
  const std::string null = "NUL";
#else
  const std::string null = "/dev/null";
#endif
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"decode", Text(source), "-o", null},
                                             {"waveform", Text(source), "-o", null},
                                             {"trim", Text(source), "0", "10", "-o", null}}) {
    const hvxtest::Ran ran = Bounded(args);
    EXPECT_EQ(ran.status, 0) << args[0] << ": " << ran.err;
  }
}

// What is not a file is refused at once by every command, named on the
// command line as in a folder.
TEST(HostileInputs, DevicesAndPipesAreNotRegularFiles) {
  fixtures::TempDir dir;
#ifdef _WIN32
  const std::vector<std::string> devices = {"NUL"};
#else
  ASSERT_EQ(::mkfifo((dir / "pipe.aif").c_str(), 0600), 0);
  const std::vector<std::string> devices = {"/dev/zero", "/dev/urandom", Text(dir / "pipe.aif")};
#endif
  for (const std::string& device : devices) {
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"info", device},
             {"decode", device, "-o", Text(dir / "o.wav")},
             {"trim", device, "0", "1", "-o", Text(dir / "o.aif")},
             {"waveform", device, "-o", Text(dir / "o.svg")},
             {"scan", device},
             {"mend", "-o", Text(dir / "mended"), device},
#ifndef _WIN32  // the Windows build has no verify
             {"verify", device},
#endif
         }) {
      const hvxtest::Ran ran = Bounded(args);
      EXPECT_EQ(ran.status, 1) << args[0] << " " << device;
      EXPECT_NE((ran.out + ran.err).find("not a regular file"), std::string::npos)
          << args[0] << " " << device << "\n"
          << ran.out << ran.err;
    }
  }
}

#ifndef _WIN32
// Names holding each control byte (Windows names cannot hold them).
TEST(HostileInputs, NamesOfEveryControlByte) {
  fixtures::TempDir dir;
  const Bytes file = WithFrames(kFrames, 2, kFrames);
  std::vector<std::string> info = {"info", "--no-levels"};
  for (int c = 1; c < 0x80; c = c == 0x1F ? 0x7F : c + 1) {
    const fs::path path = dir / ("name-" + std::string(1, static_cast<char>(c)) + "-.aif");
    fixtures::WriteFile(path, file);
    info.push_back(Text(path));
  }
  EXPECT_EQ(Bounded(info).status, 0);
  const hvxtest::Ran scan = Bounded({"scan", "--json", Text(dir.path())});
  EXPECT_EQ(scan.status, 0) << scan.err;
  Bounded({"decode", info.back(), "-o", Text(dir / "out.wav")});
}
#endif

}  // namespace
