// hvxhost scan over a folder of small files, one of each kind a sound library
// holds, checked field by field.
#include "tests/fixtures/aiff_builder.h"
#include "tests/tools/e2e/hvxhost_support.h"
#include "tests/tools/fixtures/tagged_aiff.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace {

namespace fs = std::filesystem;
using fixtures::Bytes;
using hvxtest::Hvxhost;
using nlohmann::json;

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// A name written in Latin-1 as it comes back: escaped where names are bytes;
// on Windows, whose names are Unicode, the same letters in UTF-8. Windows
// has no broken symbolic link in the library.
#ifdef _WIN32
const std::string kLatin1Name = "caf\xC3\xA9.aif";
// Serves both as a switch and as a number: totals are written 10 + kBrokenLinks, so the same
// expectation holds with the link in the folder or without it.
constexpr int kBrokenLinks = 0;
#else
const std::string kLatin1Name = "caf\\xE9.aif";
constexpr int kBrokenLinks = 1;
#endif

// The library: names relative to its folder.
class ScanLibrary : public ::testing::Test {
 protected:
  // Runs once, before the first test of the suite, and all ScanLibrary tests scan this one folder.
  // A file added here changes the names, verdict counts, compression counts and record counts that
  // several tests spell out; a test that writes something needs a folder of its own.
  static void SetUpTestSuite() {
    dir_ = new fixtures::TempDir;
    const fixtures::TempDir& dir = *dir_;
    hvxtest::WriteAudio(dir / "tone.aif", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 2, 1000);
    fs::create_directories(dir / "deep" / "er");
    hvxtest::WriteAudio(dir / "deep" / "er" / "float.aifc", SF_FORMAT_AIFF | SF_FORMAT_FLOAT, 1,
                        700, 48000);
    // AIFF content under a name that does not say so. The scan is expected to report it as a file
    // that imports, not among the other files it passes over.
    hvxtest::WriteAudio(dir / "misnamed.bin", SF_FORMAT_AIFF | SF_FORMAT_PCM_24, 1, 300, 22050);
    hvxtest::WriteAudio(dir / "ulaw.aifc", SF_FORMAT_AIFF | SF_FORMAT_ULAW, 1, 500, 8000);
    // More channels than are delivered together: the JSON test expects 6 of these 8, and one
    // warning for it. Its 64 frames also make it shorter than the 100 columns of a waveform.
    hvxtest::WriteAudio(dir / "eight.aif", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 8, 64, 48000);
    // The reverse of misnamed.bin: an AIFF name on RIFF/WAVE content, so it is listed and refused
    // instead of being counted among the other files.
    hvxtest::WriteAudio(dir / "wave.aif", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 10);
    fixtures::WriteFile(dir / "tagged.aif", fixtures::TaggedAiff());
    // 40 bytes of 2 channels at 2 bytes a sample make 10 frames, the count the JSON test expects
    // although the compression is refused.
    fixtures::WriteFile(dir / "sowt.aifc",
                        fixtures::SimpleAiff(2, 16, 44100, Bytes(40, 1), "sowt"));
    // COMM says 100 frames of 16-bit mono; the sound data holds 40.
    fixtures::WriteFile(dir / "truncated.aif",
                        fixtures::AiffBuilder("AIFF")
                            .Chunk("COMM", fixtures::CommData(1, 100, 16, 44100))
                            .Chunk("SSND", fixtures::SsndData(Bytes(80, 0)))
                            .Build());
    // The one file that is neither listed nor given a verdict; it is the 1 under otherFiles in the
    // summary.
    fixtures::WriteFile(dir / "notes.txt", {'h', 'i'});
    // Named in Latin-1, as old systems wrote names: read all the same.
    hvxtest::WriteAudio(dir / "caf\xE9.aif", SF_FORMAT_AIFF | SF_FORMAT_PCM_S8, 1, 50, 11025);
    // The target gone.aif is not created, so the link leads nowhere and must come back as
    // unreadable.
    if (kBrokenLinks > 0) fs::create_symlink(dir / "gone.aif", dir / "broken.aif");
  }
  static void TearDownTestSuite() {
    // The pointer is owned by the suite: made in SetUpTestSuite, deleted here after the last test,
    // and set to null so that nothing is left pointing at the deleted object.
    delete dir_;
    dir_ = nullptr;
  }
  static std::string Root() { return dir_->path().string(); }
  // Turns a path from the JSON into the short name the tests use as a key, such as
  // deep/er/float.aifc. The relation is worked out from the text of the paths alone, so it also
  // works for a link whose target does not exist.
  static std::string Relative(const std::string& path) {
    return hvxtest::Utf8Name(hvxtest::PathFromUtf8(path).lexically_relative(dir_->path()));
  }

  static fixtures::TempDir* dir_;
};

fixtures::TempDir* ScanLibrary::dir_ = nullptr;

TEST_F(ScanLibrary, JsonListsEveryFileOnceWithItsVerdictAndFields) {
  // One run gives the whole document; the checks then go from the list of names, to the fields of
  // each file, to the summary counted over them.
  const auto run = Hvxhost({"scan", "--json", Root()});
  EXPECT_EQ(run.status, 1);                 // not every file imports
  EXPECT_TRUE(run.err.empty()) << run.err;  // no progress line off a terminal
  const json document = json::parse(run.out);
  std::map<std::string, json> files;
  for (const json& file : document.at("files")) {
    const std::string name = Relative(file.at("path").get<std::string>());
    // emplace refuses a key that is already there, so a file listed twice fails here by name.
    // Plain assignment would overwrite the first entry and hide it.
    EXPECT_TRUE(files.emplace(name, file).second) << name << " listed twice";
  }
  std::vector<std::string> names;
  // The map hands its names out in byte order, so this compares which files are listed, not the
  // order in which the scan lists them.
  for (const auto& [name, file] : files) names.push_back(name);
  // Must stand in byte order to match the map's: caf before deep, and broken.aif before both,
  // which is why it goes in at the front.
  std::vector<std::string> wanted = {
      kLatin1Name,  "deep/er/float.aifc", "eight.aif",     "misnamed.bin", "sowt.aifc",
      "tagged.aif", "tone.aif",           "truncated.aif", "ulaw.aifc",    "wave.aif"};
  if (kBrokenLinks > 0) wanted.insert(wanted.begin(), "broken.aif");
  EXPECT_EQ(names, wanted);

  // What one file's record should say. Channels, rate, frames and bits are json so that a row can
  // ask for null, as those without an AIFF header do; an empty result also stands for null.
  struct Expected {
    std::string verdict, format;
    json channels, rate, frames, bits;
    std::string compression, result, reason;
  };
  std::map<std::string, Expected> expected = {
      {"tone.aif", {"imports", "AIFF", 2, 44100.0, 1000, 16, "", "", ""}},
      {kLatin1Name, {"imports", "AIFF", 1, 11025.0, 50, 8, "", "", ""}},
      {"tagged.aif", {"imports", "AIFF", 2, 44100.0, 100, 16, "", "", ""}},
      {"misnamed.bin", {"imports", "AIFF", 1, 22050.0, 300, 24, "", "", ""}},
      {"deep/er/float.aifc", {"imports", "AIFF-C", 1, 48000.0, 700, 32, "fl32", "", ""}},
      {"eight.aif", {"imports", "AIFF", 8, 48000.0, 64, 16, "", "", ""}},
      {"sowt.aifc",
       {"refused", "AIFF-C", 2, 44100.0, 10, 16, "sowt", "UnsupportedCompression (30)",
        "AIFF-C compression 'sowt' (little-endian PCM) is not supported"}},
      {"ulaw.aifc",
       {"refused", "AIFF-C", 1, 8000.0, 500, 8, "ulaw", "UnsupportedCompression (30)",
        "AIFF-C compression 'ulaw' (\xC2\xB5-law) is not supported"}},
      {"truncated.aif",
       {"truncated", "AIFF", 1, 44100.0, 100, 16, "", "NoFramesRead (38)",
        "truncated: 40 of 100 frames present"}},
      {"wave.aif",
       {"refused", "", nullptr, nullptr, nullptr, nullptr, "", "FileUnreadable (2)",
        "not an AIFF file (RIFF/WAVE)"}},
      {"broken.aif",
       {"unreadable", "", nullptr, nullptr, nullptr, nullptr, "", "", "broken symbolic link"}},
  };
  // Without the link there is no such record, and files.at would throw on the missing name.
  if (kBrokenLinks == 0) expected.erase("broken.aif");
  for (const auto& [name, want] : expected) {
    SCOPED_TRACE(name);
    const json& got = files.at(name);
    EXPECT_EQ(got.at("verdict"), want.verdict);
    EXPECT_EQ(got.at("format"), want.format);
    EXPECT_EQ(got.at("channels"), want.channels);
    EXPECT_EQ(got.at("sampleRate"), want.rate);
    EXPECT_EQ(got.at("frames"), want.frames);
    EXPECT_EQ(got.at("bits"), want.bits);
    EXPECT_EQ(got.at("compression"), want.compression);
    // The table writes no result as an empty string, but the JSON has null there. Compression and
    // reason differ: they stay empty strings when there is nothing to say.
    EXPECT_EQ(got.at("result"), want.result.empty() ? json(nullptr) : json(want.result));
    EXPECT_EQ(got.at("reason"), want.reason);
  }
  EXPECT_EQ(files.at("deep/er/float.aifc").at("compressionName"), "32-bit float");
  // 1000 frames at 44100 a second last 0.022676 s, which shows as .023 when rounded to
  // milliseconds.
  EXPECT_EQ(files.at("tone.aif").at("duration"), "00:00:00.023");
  EXPECT_DOUBLE_EQ(files.at("tone.aif").at("durationSeconds").get<double>(), 1000.0 / 44100.0);
  EXPECT_EQ(files.at("tone.aif").at("sampleType"), "Int16BE");
  EXPECT_EQ(files.at("sowt.aifc").at("selector"), "GetFileInfo");
  EXPECT_EQ(files.at("sowt.aifc").at("storedCompressionName"), "not compressed");
  EXPECT_EQ(files.at("tone.aif").at("storedCompressionName"), "");
  // 80 bytes of 16-bit mono are 40 frames, while the frames field above keeps the 100 that COMM
  // states.
  EXPECT_EQ(files.at("truncated.aif").at("framesPresent"), 40);
  EXPECT_EQ(files.at("eight.aif").at("channelsDeliveredTogether"), 6);
  ASSERT_EQ(files.at("eight.aif").at("warnings").size(), 1u);

  const json& summary = document.at("summary");
  EXPECT_EQ(summary.at("files"), 10 + kBrokenLinks);
  // The three refused are sowt, ulaw and wave; with six that import and one truncated they make
  // the ten. The unreadable count is expected even when it is 0.
  EXPECT_EQ(summary.at("byVerdict"),
            json({{"imports", 6}, {"truncated", 1}, {"refused", 3}, {"unreadable", kBrokenLinks}}));
  // Each pair is the number of files, then how many of them import. Going through a map leaves the
  // order of the list in the JSON open.
  std::map<std::string, std::pair<int, int>> byCompression;
  for (const json& count : summary.at("byCompression")) {
    byCompression[count.at("compression")] = {count.at("files"), count.at("imports")};
  }
  // The AIFF entry has six files and five imports because truncated.aif is counted there too. The
  // files add up to 9: wave.aif and the broken link have no AIFF format and so come under no
  // entry.
  EXPECT_EQ(byCompression,
            (std::map<std::string, std::pair<int, int>>{
                {"AIFF", {6, 5}}, {"fl32", {1, 1}}, {"sowt", {1, 0}}, {"ulaw", {1, 0}}}));
  EXPECT_EQ(summary.at("notScanned").at("otherFiles"), 1);
}

// The same folder named twice, by two paths, is scanned once: no file twice,
// and no link to a folder said to be passed over.
TEST_F(ScanLibrary, AFolderNamedTwiceIsScannedOnce) {
  const auto once = Hvxhost({"scan", "--json", Root()});
  // The second path goes into deep and back out, so it names the same folder with different text;
  // comparing the arguments as strings would not find the repeat.
  const auto twice = Hvxhost({"scan", "--json", Root(), (dir_->path() / "deep" / "..").string()});
  const json document = json::parse(twice.out);
  EXPECT_EQ(document.at("files").size(), json::parse(once.out).at("files").size());
  EXPECT_EQ(document.at("summary").at("notScanned").at("linksToFolders"), 0);
  // Here the two arguments are the same text, and notes.txt must still be counted once, not twice.
  const auto table = Hvxhost({"scan", Root(), Root()});
  EXPECT_TRUE(Contains(table.out, "not scanned: 1 other file, 0 links to folders\n")) << table.out;
}

TEST_F(ScanLibrary, OneWorkerOrManyGiveTheSameAnswer) {
  const auto one = Hvxhost({"scan", "--json", "-j", "1", Root()});
  const auto many = Hvxhost({"scan", "--json", "--jobs", "5", Root()});
  EXPECT_EQ(one.status, 1);
  EXPECT_EQ(many.status, 1);
  // The outputs are compared whole, byte for byte, so the order of the files must not depend on
  // which worker finishes first.
  EXPECT_EQ(one.out, many.out);
}

// A library large enough that workers are started while its files are
// still being found (where a worker is a program started again), and whose
// answers are more than a worker's way to the calling process holds at once:
// one worker, or several, read every file as one process does.
TEST(ScanMany, WorkersStartedWhileTheFilesAreFoundReadThemAll) {
  fixtures::TempDir dir;
  // Three kinds with different answers, so that a mix-up between files would show: 32 frames of
  // 16-bit mono, 10 of 24-bit stereo in an AIFF-C file, and 10 whose sowt compression is refused.
  const Bytes kinds[] = {fixtures::SimpleAiff(1, 16, 44100, Bytes(64, 1)),
                         fixtures::SimpleAiff(2, 24, 48000, Bytes(60, 2), "NONE"),
                         fixtures::SimpleAiff(2, 16, 8000, Bytes(40, 3), "sowt")};
  constexpr int kFiles = 720;
  for (int i = 0; i < kFiles; ++i) {
    // Kinds take turns by number, 240 files of each, so neighbouring files have different answers.
    fixtures::WriteFile(dir / ("f" + std::to_string(i) + ".aif"), kinds[i % 3]);
  }
  // This output is the reference for the loop below, whose runs leave out the timeout and vary the
  // number of jobs.
  const auto one = Hvxhost({"scan", "--json", "-j", "1", "--timeout", "0", dir.path().string()});
  // Checked first because equal outputs prove little if they all lack the same files.
  EXPECT_EQ(json::parse(one.out).at("files").size(), static_cast<size_t>(kFiles));
  for (const char* jobs : {"1", "4"}) {
    EXPECT_EQ(Hvxhost({"scan", "--json", "-j", jobs, dir.path().string()}).out, one.out) << jobs;
  }
}

TEST_F(ScanLibrary, TableAndCsv) {
  const auto table = Hvxhost({"scan", Root()});
  EXPECT_EQ(table.status, 1);
  // The sentence keeps its unreadable part when the count is 0, so both platforms check the full
  // line.
  EXPECT_TRUE(Contains(
      table.out, kBrokenLinks > 0 ? "11 files: 6 import, 1 truncated, 3 refused, 1 unreadable\n"
                                  : "10 files: 6 import, 1 truncated, 3 refused, 0 unreadable\n"))
      << table.out;
  EXPECT_TRUE(Contains(table.out,
                       "UnsupportedCompression (30): AIFF-C compression 'sowt' "
                       "(little-endian PCM) is not supported\n"))
      << table.out;
  EXPECT_TRUE(Contains(table.out, "'ulaw' (\xC2\xB5-law)")) << table.out;
  // rfind with position 0 looks only at the start of the text, so this asks that the table begin
  // with its heading.
  EXPECT_EQ(table.out.rfind("verdict     format   ch       rate  bits  compression       frames  "
                            "duration      file\n",
                            0),
            0u)
      << table.out;
  EXPECT_TRUE(Contains(table.out,
                       "imports     AIFF      2      44100    16  -                   1000  "
                       "00:00:00.023  " +
                           (dir_->path() / "tone.aif").string() + "\n"))
      << table.out;
  EXPECT_TRUE(Contains(table.out,
                       "truncated.aif\n"
                       "            NoFramesRead (38): truncated: 40 of 100 frames "
                       "present\n"
                       "            header: COMM says 100 frames"))
      << table.out;
  EXPECT_TRUE(Contains(table.out, "compression named \"not compressed\" in the file\n"))
      << table.out;

  const auto csv = Hvxhost({"scan", "--csv", Root()});
  EXPECT_EQ(csv.status, 1);
  // Records end in CR LF.
  std::vector<std::string> lines;
  // Takes one record per turn and steps over the two bytes of its ending. A record without CR LF
  // stops the test, which also keeps end + 2 from being reckoned from npos. Splitting without
  // regard to quotes works because line breaks inside a field are bare LF.
  for (size_t at = 0; at < csv.out.size();) {
    const size_t end = csv.out.find("\r\n", at);
    ASSERT_NE(end, std::string::npos) << csv.out.substr(at);
    lines.push_back(csv.out.substr(at, end - at));
    at = end + 2;
  }
  // The heading line and ten files, plus the broken link where there is one.
  ASSERT_EQ(lines.size(), 11u + kBrokenLinks);
  EXPECT_EQ(lines[0].rfind("path,verdict,result,", 0), 0u);
  const std::string tone = (dir_->path() / "tone.aif").string();
  bool found = false;
  for (const std::string& line : lines) {
    // The comma after the path makes the whole field match, not just a path that begins the same
    // way.
    if (line.rfind(tone + ",", 0) != 0) continue;
    found = true;
    EXPECT_EQ(line, tone +
                        ",imports,,,,,,AIFF,2,2,44100,1000,1000,0.022676,00:00:00.023,16,,,,"
                        "Int16BE,,,");
  }
  // Without this the loop would pass when no line at all is for tone.aif.
  EXPECT_TRUE(found) << csv.out;
  // The header warnings and their kinds come last.
  EXPECT_TRUE(Contains(csv.out,
                       ",\"COMM says 100 frames, the sound data holds 40; the host is told "
                       "100 and its import fails after frame 40\",frames\r\n"))
      << csv.out;
}

// RFC 4180's records: fields split at commas outside quotes, records at
// CR LF outside quotes, doubled quotes made one.
std::vector<std::vector<std::string>> CsvRecords(const std::string& text) {
  // Starts with one record holding one empty field, so records.back().back() exists from the first
  // character on. Empty text therefore gives one record with one empty field, not none.
  std::vector<std::vector<std::string>> records(1, std::vector<std::string>(1));
  bool quoted = false;
  for (size_t at = 0; at < text.size(); ++at) {
    const char c = text[at];
    if (quoted) {
      // Has to be tested before the closing quote: the first of two quotes would otherwise end the
      // field. The extra step skips the second one.
      if (c == '"' && at + 1 < text.size() && text[at + 1] == '"') {
        records.back().back() += '"';
        ++at;
      } else if (c == '"') {
        quoted = false;
      } else {
        records.back().back() += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      // Opens the next field at once, so a comma at the end of a record leaves an empty last field
      // and the column count stays right.
      records.back().emplace_back();
    } else if (c == '\r' && at + 1 < text.size() && text[at + 1] == '\n') {
      ++at;
      // Opens a new record only if text follows. The CR LF after the last record would otherwise
      // add an empty one and upset the count of records.
      if (at + 1 < text.size()) records.emplace_back(1);
    } else {
      records.back().back() += c;
    }
  }
  return records;
}

// Each header warning on a line of its own inside its field, beside a field
// of their kinds: a script gets back JSON's list, a spreadsheet shows lines.
TEST(ScanCsv, EachHeaderWarningOnALineOfItsOwnBesideItsKind) {
  const fixtures::TempDir dir;
  // Built to earn two warnings: a second COMM chunk, and 80 bytes of sound data that hold 40 of
  // the 100 frames stated.
  fixtures::WriteFile(dir / "two.aif", fixtures::AiffBuilder("AIFF")
                                           .Chunk("COMM", fixtures::CommData(1, 100, 16, 8000))
                                           .Chunk("COMM", fixtures::CommData(1, 100, 16, 8000))
                                           .Chunk("SSND", fixtures::SsndData(Bytes(80, 0)))
                                           .Build());
  const json file =
      json::parse(Hvxhost({"scan", "--json", dir.path().string()}).out).at("files")[0];
  // Joins the JSON's warnings the way the CSV field should hold them: a bare LF between two
  // entries, none before the first or after the last.
  std::string texts, kinds;
  for (const json& warning : file.at("headerWarnings")) {
    texts += (texts.empty() ? "" : "\n") + warning.at("text").get<std::string>();
    kinds += (kinds.empty() ? "" : "\n") + warning.at("kind").get<std::string>();
  }
  // Fixes the kinds and their order before JSON and CSV are compared; two empty lists would agree
  // as well.
  ASSERT_EQ(kinds, "duplicate\nframes");
  const auto records = CsvRecords(Hvxhost({"scan", "--csv", dir.path().string()}).out);
  // The heading and the one file. A line break inside the quoted warnings must not count as the
  // end of a record.
  ASSERT_EQ(records.size(), 2u);
  // Must hold before the loop below, which uses one index for both records.
  ASSERT_EQ(records[0].size(), records[1].size());
  std::map<std::string, std::string> fields;
  for (size_t i = 0; i < records[0].size(); ++i) fields[records[0][i]] = records[1][i];
  EXPECT_EQ(fields.at("header_warnings"), texts);
  EXPECT_EQ(fields.at("header_warning_kinds"), kinds);
}

// --only lists the files that need attention, in each look; the summary
// and the exit status still count every file.
TEST_F(ScanLibrary, OnlyListsTheFilesOfTheVerdictsNamed) {
  const auto run = Hvxhost({"scan", "--json", "--only", "truncated,refused", Root()});
  EXPECT_EQ(run.status, 1);
  const json document = json::parse(run.out);
  std::vector<std::string> names;
  for (const json& file : document.at("files")) {
    EXPECT_TRUE(file.at("verdict") == "truncated" || file.at("verdict") == "refused") << file;
    names.push_back(Relative(file.at("path").get<std::string>()));
  }
  // The truncated file and the three refused ones: sowt, ulaw and wave.
  EXPECT_EQ(names.size(), 4u) << run.out;
  EXPECT_EQ(document.at("summary").at("files"), 10 + kBrokenLinks);

  const auto table = Hvxhost({"scan", "--only", "imports", Root()});
  // The rows shown all import, yet the status is 1, since it speaks for the whole folder.
  EXPECT_EQ(table.status, 1);
  EXPECT_TRUE(Contains(table.out, "tone.aif\n")) << table.out;
  EXPECT_FALSE(Contains(table.out, "sowt.aifc")) << table.out;
  EXPECT_TRUE(Contains(table.out, "files: 6 import, 1 truncated, 3 refused")) << table.out;

  const auto csv = Hvxhost({"scan", "--csv", "--only", "truncated", Root()});
  // One line end for the heading and one for the record. This counts each LF, also one within a
  // field, so it relies on truncated.aif having a single header warning.
  EXPECT_EQ(std::count(csv.out.begin(), csv.out.end(), '\n'), 2) << csv.out;
  EXPECT_TRUE(Contains(csv.out, "truncated.aif,truncated,")) << csv.out;
}

TEST_F(ScanLibrary, EveryFileImportsExitsZeroAndVerifyComparesEachSample) {
  // Mixes files and a folder as arguments. The three files found are 16-bit, 32-bit float and
  // 24-bit, so verify compares samples of each of these forms.
  const auto run =
      Hvxhost({"scan", "--json", "--verify", (dir_->path() / "tone.aif").string(),
               (dir_->path() / "deep").string(), (dir_->path() / "misnamed.bin").string()});
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  const json document = json::parse(run.out);
  ASSERT_EQ(document.at("files").size(), 3u);
  for (const json& file : document.at("files")) {
    EXPECT_EQ(file.at("verdict"), "imports");
    EXPECT_EQ(file.at("verify").at("identical"), true) << file.dump();
  }
}

TEST_F(ScanLibrary, VerifyOfATruncatedFileComparesTheFramesPresent) {
  const auto run =
      Hvxhost({"scan", "--json", "--verify", (dir_->path() / "truncated.aif").string()});
  // Samples that match do not change the verdict: the file is still short, and the status says so.
  EXPECT_EQ(run.status, 1) << run.err;
  const json file = json::parse(run.out).at("files")[0];
  EXPECT_EQ(file.at("verdict"), "truncated");
  EXPECT_EQ(file.at("verify").at("identical"), true) << file.dump();
  EXPECT_TRUE(Contains(file.at("verify").at("text"), "the 40 frames present of 100"))
      << file.dump();
}

TEST_F(ScanLibrary, ThePageHoldsEachFilesChunksMendCommandAndWaveform) {
  // The page goes into a folder of its own. Written into the shared library, it would be one more
  // file there for the tests that count what is not scanned.
  const fixtures::TempDir out;
  const std::string page = (out / "library.html").string();
  const auto run = Hvxhost({"scan", "--json", "--html", page, "--thumbnails", Root()});
  EXPECT_EQ(run.status, 1) << run.err;
  const json document = json::parse(run.out);
  std::map<std::string, json> files;
  for (const json& file : document.at("files")) {
    files[Relative(file.at("path").get<std::string>())] = file;
  }
  const auto ids = [](const json& file) {
    std::vector<std::string> found;
    for (const json& chunk : file.at("chunks")) found.push_back(chunk.at("id"));
    return found;
  };
  const json& sowt = files.at("sowt.aifc");
  EXPECT_EQ(ids(sowt), (std::vector<std::string>{"COMM", "SSND"}));
  // Quoted for the system's shell: cmd takes double quotes.
#ifdef _WIN32
  const char* quote = "\"";
#else
  const char* quote = "'";
#endif
  // The full path stands between the quotes, and the output folder is the relative name mended.
  EXPECT_EQ(sowt.at("mend").at("command"), "hvxhost mend -o mended " + std::string(quote) +
                                               (dir_->path() / "sowt.aifc").string() + quote);
  EXPECT_EQ(sowt.at("mend").at("steps").size(), 1u);
  // For a refused file the peaks key is absent, whereas a file with nothing to mend, checked
  // below, has the mend key with null in it.
  EXPECT_FALSE(sowt.contains("peaks")) << "a refused file has no waveform";
  EXPECT_TRUE(
      Contains(files.at("truncated.aif").at("mend").at("steps")[0], "frame count 100 to 40"))
      << files.at("truncated.aif").dump();
  EXPECT_TRUE(files.at("ulaw.aifc").at("mend").is_object());

  const json& tone = files.at("tone.aif");
  EXPECT_TRUE(tone.at("mend").is_null()) << "nothing to mend";
  const auto peaks = tone.at("peaks").get<std::vector<int>>();
  // Two values for each column, smallest first; the 1000 frames of tone.aif come to 10 a column.
  ASSERT_EQ(peaks.size(), 200u);  // the smallest and the largest of 100 columns
  // Steps from pair to pair: each must be in order and lie within -100 to 100.
  for (size_t i = 0; i < peaks.size(); i += 2) {
    EXPECT_LE(-100, peaks[i]);
    EXPECT_LE(peaks[i], peaks[i + 1]);
    EXPECT_LE(peaks[i + 1], 100);
  }
  EXPECT_EQ(*std::max_element(peaks.begin(), peaks.end()), 100) << "the signal reaches full scale";
  // A file shorter than the columns has a column per frame.
  EXPECT_EQ(files.at("eight.aif").at("peaks").size(), 2u * 64);
  EXPECT_TRUE(files.at("wave.aif").at("chunks").empty()) << "not an AIFF file";

  // Self-contained: nothing is fetched from anywhere.
  std::ifstream in(page, std::ios::binary);
  // The parentheses around the first iterator are needed: without them the line would declare a
  // function instead of reading the file.
  const std::string html((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(html.rfind("<!DOCTYPE html>", 0), 0u);
  // The leading space in the first two ties them to an attribute's name, so a longer name that
  // merely ends in src or href does not match.
  for (const char* fetch : {" src=", " href=", "<link", "@import", "url(", "fetch("}) {
    EXPECT_FALSE(Contains(html, fetch)) << fetch;
  }
}

TEST(Scan, AThumbnailOfALongFileReadsABlockForEachColumn) {
  const fixtures::TempDir dir;
  // 300000 frames over 100 columns are 3000 a column, well over the 1024 of one block, so reading
  // one block a column differs clearly from reading everything.
  hvxtest::WriteAudio(dir / "long.aif", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 1, 300000);
  const auto run = Hvxhost({"scan", "-v", "--json", "--html", (dir / "page.html").string(),
                            "--thumbnails", (dir / "long.aif").string()});
  EXPECT_EQ(run.status, 0) << run.err;
  size_t blocks = 0;
  // Counts the lines that -v writes to stderr for reads of exactly 1024 frames. Reading the file
  // straight through in such blocks would give 292 full ones, not 100.
  for (size_t at = run.err.find(": 1024 frames from frame "); at != std::string::npos;
       at = run.err.find(": 1024 frames from frame ", at + 1)) {
    ++blocks;
  }
  EXPECT_EQ(blocks, 100u) << run.err;
  EXPECT_EQ(json::parse(run.out).at("files")[0].at("peaks").size(), 200u);
}

TEST(Scan, BadUsage) {
  // Covers a missing path, two output forms at once, zero jobs, quiet with verbose, thumbnails
  // without a page, and lists for --only with an empty, wrongly cased or unknown name. One bad
  // name spoils the list even beside a good one.
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"scan"},
                                             {"scan", "--json", "--csv", "."},
                                             {"scan", "-j", "0", "."},
                                             {"scan", "-q", "-v", "."},
                                             {"scan", "--thumbnails", "."},
                                             {"scan", "--only", "refused,", "."},
                                             {"scan", "--only", "Refused", "."},
                                             {"scan", "--only", "", "."},
                                             {"scan", "--only", "imports,broken", "."}}) {
    const auto run = Hvxhost(args);
    // Status 2 keeps a wrong command line apart from 1, which means that some file does not
    // import.
    EXPECT_EQ(run.status, 2) << args.back();
    EXPECT_TRUE(run.out.empty());
  }
}

// Names that once printed alike, or that a script could not open again: each
// comes back from JSON byte for byte, from CSV as its UTF-8, and prints apart
// from every other in the table.
#ifndef _WIN32
// Names as bytes: Windows names hold no tab, line break, quote or backslash,
// and no name that is not Unicode.
TEST(ScanNames, EveryNameComesBackAndPrintsApart) {
  // Each name with its two spellings. The table writes control characters and stray bytes as \x
  // and two digits and doubles a backslash, so a real tab shows as \x09 while a name holding those
  // four characters shows as \\x09. The CSV leaves a backslash single.
  const struct {
    std::string name;
    std::string csv;    // the path field, relative to the folder
    std::string shown;  // in the table
  } cases[] = {
      {"plain.aif", "plain.aif", "plain.aif"},
      {"tab\there.aif", "tab\there.aif", "tab\\x09here.aif"},
      {"tab\\x09here.aif", "tab\\x09here.aif", "tab\\\\x09here.aif"},
      {"line\nbreak.aif", "line\nbreak.aif", "line\\x0Abreak.aif"},
      {"say \"hi\", ok.aif", "say \"hi\", ok.aif", "say \"hi\", ok.aif"},
      {"back\\slash.aif", "back\\slash.aif", "back\\\\slash.aif"},
      {"caf\xC3\xA9.aif", "caf\xC3\xA9.aif", "caf\xC3\xA9.aif"},
      {"caf\xE9.aif", "caf\\xE9.aif", "caf\\xE9.aif"},  // Latin-1: no UTF-8 of its own
  };
  fixtures::TempDir dir;
  for (const auto& c : cases) {
    fixtures::WriteFile(dir / c.name, fixtures::SimpleAiff(1, 16, 8000, Bytes(8, 0)));
  }
  const std::string root = dir.path().string() + "/";

  const auto run = Hvxhost({"scan", "--json", dir.path().string()});
  ASSERT_EQ(run.status, 0) << run.err;
  const json document = json::parse(run.out);
  std::map<std::string, json> byName;
  for (const json& file : document.at("files")) {
    std::string path = file.at("path").get<std::string>();
    // pathBytes is null when the path is UTF-8 already. Otherwise it holds the path's bytes in
    // hex, two digits each: E9 is read as 233 and becomes the single Latin-1 byte of the name on
    // disk.
    if (!file.at("pathBytes").is_null()) {
      const std::string hex = file.at("pathBytes").get<std::string>();
      path.clear();
      for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        path += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
      }
    }
    ASSERT_EQ(path.rfind(root, 0), 0u) << path;
    // emplace keeps the first of two equal names, so names that come back alike make the map
    // smaller and fail the count below.
    byName.emplace(path.substr(root.size()), file);
  }
  ASSERT_EQ(byName.size(), std::size(cases)) << run.out;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    ASSERT_EQ(byName.count(c.name), 1u);
    const json& file = byName.at(c.name);
    // A UTF-8 name needs no bytes beside it: the path opens as JSON gives it.
    if (file.at("pathBytes").is_null()) {
      EXPECT_TRUE(fs::exists(file.at("path").get<std::string>()));
    } else {
      // The readable path of such a name is the same escaped text the CSV gives; the bytes beside
      // it are what lead back to the file.
      EXPECT_EQ(file.at("path"), root + c.csv);
    }
  }

  // RFC 4180: fields quoted where they must be, quotes doubled, CR LF after
  // each record.
  const auto csv = Hvxhost({"scan", "--csv", dir.path().string()});
  ASSERT_EQ(csv.status, 0) << csv.err;
  std::vector<std::string> paths;
  bool header = true;
  // Reads only the first field of each record, the path, then jumps to the record's end.
  for (size_t at = 0; at < csv.out.size();) {
    std::string field;
    if (csv.out[at] == '"') {
      // Runs until a quote that is not followed by another. At a doubled quote the body steps to
      // the second and keeps that one, so ""hi"" is read as "hi".
      for (++at; !(csv.out[at] == '"' && csv.out[at + 1] != '"'); ++at) {
        if (csv.out[at] == '"') ++at;
        field += csv.out[at];
      }
      ++at;
    } else {
      while (csv.out[at] != ',' && csv.out[at] != '\r') field += csv.out[at++];
    }
    if (!header) paths.push_back(field);
    header = false;
    // Searches from the end of the path field, so a line break in the name itself cannot be taken
    // for the end of the record.
    at = csv.out.find("\r\n", at);
    ASSERT_NE(at, std::string::npos);
    at += 2;
  }
  ASSERT_EQ(paths.size(), std::size(cases));
  for (const auto& c : cases) {
    // Exactly one: a count of 0 means a name was altered, and 2 that two names came out the same.
    EXPECT_EQ(std::count(paths.begin(), paths.end(), root + c.csv), 1) << c.shown;
  }

  const auto table = Hvxhost({"scan", dir.path().string()});
  ASSERT_EQ(table.status, 0) << table.err;
  for (const auto& c : cases) {
    // The two spaces before and the line end after hold the match to the whole file column, so a
    // name broken over two lines or followed by more text does not pass.
    EXPECT_TRUE(Contains(table.out, "  " + root + c.shown + "\n")) << c.shown << "\n" << table.out;
  }
}
#endif

}  // namespace
