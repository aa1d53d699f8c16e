// hvxhost mend: copies of refused and damaged files, written by real writers
// and built byte by byte, read back through the plug-in and libsndfile, their
// other chunks compared with the source's; the warnings and the ID3 text that
// info and scan show for the same files.
#include "tests/fixtures/aiff_builder.h"
#include "tests/tools/e2e/hvxhost_support.h"
#include "aiff/aiff_layout.h"
#include "aiff/big_endian.h"
#include "aiff/comm_chunk.h"
#include "tools/hvxhost/cli/errors.h"
#include "tools/hvxhost/file/aiff_metadata.h"
#include "tools/hvxhost/file/header_survey.h"
#include "tools/hvxhost/file/stored_formats.h"
#include "tools/hvxhost/mend/mend_check.h"
#include "tools/hvxhost/mend/mend_plan.h"
#include "tools/hvxhost/mend/mend_write.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sndfile.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>

namespace {

namespace fs = std::filesystem;
using fixtures::AiffBuilder;
using fixtures::Bytes;
using fixtures::CommData;
using fixtures::SsndData;
using hvxtest::Hvxhost;
using nlohmann::json;

// Drives the hvxhost command over AIFF and AIFF-C files made in a temporary folder, then judges it
// by exit status, printed text or JSON, and what is left on disk. Sources come from libsndfile,
// from AiffBuilder, or from the test support's audio writer. Copies are decoded again and compared
// as floats by ExpectSameBits, while ByName and HasMend pick one file's verdict and mends out of
// the JSON report. One test skips the command and calls PlanSound and ConvertSound directly, with
// libsndfile's integers as the reference. Each test has its own folder, so no state passes between
// them, but within a test later runs may rely on the output of earlier ones.
bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Equal sample for sample, bit for bit.
void ExpectSameBits(const std::vector<std::vector<float>>& a,
                    const std::vector<std::vector<float>>& b, const std::string& what) {
  // ASSERT_* leaves only this helper, not the calling test: after a mismatch the test is marked
  // failed and its next lines still run. The size checks must come before the loops, which index b
  // with a's bounds.
  ASSERT_EQ(a.size(), b.size()) << what;
  for (size_t c = 0; c < a.size(); ++c) {
    ASSERT_EQ(a[c].size(), b[c].size()) << what << ", channel " << c;
    for (size_t i = 0; i < a[c].size(); ++i) {
      uint32_t x = 0;
      uint32_t y = 0;
      // Comparing the raw 32 bits separates 0.0 from -0.0, which == calls equal, and lets two NaNs
      // with the same bits match, which == never does.
      std::memcpy(&x, &a[c][i], 4);
      std::memcpy(&y, &b[c][i], 4);
      ASSERT_EQ(x, y) << what << ", channel " << c << ", frame " << i;
    }
  }
}

// A file in `format` as libsndfile writes it (its float files say 'FL32').
void WriteBySndfile(const fs::path& path, int format, int channels, int frames) {
  SF_INFO info{};
  info.samplerate = 44100;
  info.channels = channels;
  info.format = format;
  SNDFILE* file = hvxtest::OpenSndfile(path, SFM_WRITE, info);
  ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
  std::vector<double> samples(static_cast<size_t>(frames) * channels);
  for (size_t i = 0; i < samples.size(); ++i) {
    samples[i] = std::sin(0.37 * static_cast<double>(i)) * (i % 3 == 0 ? 1.0 : 0.61);
  }
  EXPECT_EQ(sf_writef_double(file, samples.data(), frames), frames);
  sf_close(file);
}

std::map<std::string, json> ByName(const json& document, const fs::path& root) {
  std::map<std::string, json> files;
  for (const json& file : document.at("files")) {
    // Keys are paths relative to root with forward slashes, such as "drums/old/kick.aiff", so a
    // test can look a file up by the name it gave it. Callers use at(), which throws if the report
    // left the file out.
    files[fs::path(file.at("path").get<std::string>()).lexically_relative(root).generic_string()] =
        file;
  }
  return files;
}

bool HasMend(const json& file, const std::string& kind) {
  for (const json& mend : file.at("mends")) {
    // The whole text of the kind has to match, including details such as "(lossy)"; a changed
    // wording in hvxhost fails here. A file entry without "mends" throws rather than counting as
    // false.
    if (mend.at("kind") == kind) return true;
  }
  return false;
}

// Every format a real writer stores that the plug-in refuses: the copy holds
// exactly the samples libsndfile reads from the source, as both the plug-in
// and libsndfile read the copy.
TEST(Mend, EveryFormatOfARealWriterComesOutAsLibsndfileReadsTheSource) {
  struct Case {
    const char* name;
    int format;
    int channels;
    const char* kind;
  };
  // The codes quoted in the last column are those in the file's COMM chunk. For little-endian PCM
  // they differ with the width: 'sowt' at 16 bits, '42n1' at 24 and '23ni' at 32. The last three
  // rows need no decoding to integers: two only have their type renamed, and the 64-bit one is
  // narrowed to 32-bit float.
  const Case cases[] = {
      {"ulaw.aifc", SF_FORMAT_AIFF | SF_FORMAT_ULAW, 2, "'ulaw' mu-law to 16-bit"},
      {"alaw.aifc", SF_FORMAT_AIFF | SF_FORMAT_ALAW, 1, "'alaw' A-law to 16-bit"},
      {"ima4.aifc", SF_FORMAT_AIFF | SF_FORMAT_IMA_ADPCM, 2, "'ima4' IMA ADPCM to 16-bit"},
      {"raw.aifc", SF_FORMAT_AIFF | SF_FORMAT_PCM_U8, 1, "'raw ' unsigned to signed 8-bit"},
      {"sowt16.aifc", SF_FORMAT_AIFF | SF_FORMAT_PCM_16 | SF_ENDIAN_LITTLE, 2,
       "'sowt' little-endian to big-endian"},
      {"sowt24.aifc", SF_FORMAT_AIFF | SF_FORMAT_PCM_24 | SF_ENDIAN_LITTLE, 3,
       "'42n1' little-endian to big-endian"},
      {"sowt32.aifc", SF_FORMAT_AIFF | SF_FORMAT_PCM_32 | SF_ENDIAN_LITTLE, 1,
       "'23ni' little-endian to big-endian"},
      {"twos.aifc", SF_FORMAT_AIFF | SF_FORMAT_PCM_16 | SF_ENDIAN_BIG, 2, "'twos' type renamed"},
      {"FL32.aifc", SF_FORMAT_AIFF | SF_FORMAT_FLOAT, 2, "'FL32' type renamed"},
      {"FL64.aifc", SF_FORMAT_AIFF | SF_FORMAT_DOUBLE, 1, "'FL64' 64-bit to 32-bit float (lossy)"},
  };
  fixtures::TempDir dir;
  fs::create_directory(dir / "in");
  for (const Case& c : cases) WriteBySndfile(dir / "in" / c.name, c.format, c.channels, 1000);

  // The flag is needed for the FL64 row alone: without it a 64-bit file gets the verdict "cannot",
  // as double.aifc does further down, and the exit status would not be 0.
  const auto run = Hvxhost({"mend", "--json", "--lossy-fl64-to-fl32", (dir / "in").string(), "-o",
                            (dir / "out").string()});
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  const auto files = ByName(json::parse(run.out), dir / "in");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const json& file = files.at(c.name);
    EXPECT_EQ(file.at("verdict"), "mended") << file.dump();
    EXPECT_TRUE(HasMend(file, c.kind)) << file.dump();
    const fs::path copy = dir / "out" / c.name;
    const hvxtest::Audio source = hvxtest::ReadAudio(dir / "in" / c.name);
    const hvxtest::Audio mended = hvxtest::ReadAudio(copy);
    // The count comes from libsndfile's reading of the source, not from the 1000 frames written.
    // An ima4 packet holds 64 frames, so 1000 frames take 16 packets, which have room for 1024.
    EXPECT_EQ(mended.info.frames, source.info.frames);
    ExpectSameBits(mended.channels, source.channels, "libsndfile's reading of the copy");
    // Reading through the plug-in as well shows that the format it refused is now one it accepts.
    // Both readings are held against the same source samples, so they must also agree with each
    // other.
    ExpectSameBits(hvxtest::PluginSamples(copy, 0, static_cast<uint64_t>(source.info.frames)),
                   source.channels, "the plug-in's reading of the copy");
  }
}

// Overwrites the big-endian size in bytes 4 to 7, right after "FORM"; 99999 becomes 00 01 86 9F.
// The array is taken by value, so the caller's stays as it was, and it must have at least 8 bytes.
Bytes WithFormSize(Bytes bytes, uint32_t size) {
  bytes[4] = static_cast<uint8_t>(size >> 24);
  bytes[5] = static_cast<uint8_t>(size >> 16);
  bytes[6] = static_cast<uint8_t>(size >> 8);
  bytes[7] = static_cast<uint8_t>(size);
  return bytes;
}

// An IMA ADPCM file cut inside its last packet: the copy holds the whole
// packets, the cut one left out and said, as libsndfile reads the source.
TEST(Mend, ACutIma4FileKeepsItsWholePackets) {
  fixtures::TempDir dir;
  fs::create_directory(dir / "in");
  const fs::path source = dir / "in" / "cut.aifc";
  WriteBySndfile(source, SF_FORMAT_AIFF | SF_FORMAT_IMA_ADPCM, 2, 64 * 10);
  Bytes bytes = fixtures::ReadFile(source);
  bytes.resize(bytes.size() - 20);  // the last packet of 2 x 34 bytes cut
  fixtures::WriteFile(source, bytes);

  const auto run = Hvxhost({"mend", "--json", source.string(), "-o", (dir / "out").string()});
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  const json file = json::parse(run.out).at("files").at(0);
  EXPECT_EQ(file.at("verdict"), "mended") << file.dump();
  EXPECT_TRUE(HasMend(file, "cut packet")) << file.dump();
  const fs::path copy = dir / "out" / "cut.aifc";
  const hvxtest::Audio mended = hvxtest::ReadAudio(copy);
  EXPECT_EQ(mended.info.frames, 64 * 9);
  hvxtest::Audio read = hvxtest::ReadAudio(source);
  for (auto& channel : read.channels) channel.resize(64 * 9);
  ExpectSameBits(mended.channels, read.channels, "the copy");
}

// The sound check on a good copy and on the same copy with one sample
// changed after writing: of a file the plug-in refuses, against libsndfile's
// reading of the source; of a file it imports, against that import.
TEST(Mend, ACopyWithASampleChangedFailsTheSoundCheck) {
  const std::string kComm = "COMM";
  Bytes samples(2000);
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<uint8_t>(i * 7);
  const Bytes refused = AiffBuilder("AIFC")
                            .Chunk("COMM", CommData(1, 1000, 16, 44100, "sowt", ""))
                            .Chunk("SSND", SsndData(samples))
                            .Build();
  const Bytes imported = WithFormSize(AiffBuilder()
                                          .Chunk("COMM", CommData(1, 1000, 16, 44100))
                                          .Chunk("SSND", SsndData(samples))
                                          .Build(),
                                      99999);
  const hvxhost::Plugin plugin(hvxtest::PluginPath());
  fixtures::TempDir dir;
  for (const bool imports : {false, true}) {
    SCOPED_TRACE(imports ? "imported" : "refused");
    const fs::path source = dir / (imports ? "imported.aif" : "refused.aifc");
    fixtures::WriteFile(source, imports ? imported : refused);
    std::ifstream in(source, std::ios::binary);
    const hvxhost::MendPlan plan =
        hvxhost::PlanMend(hvxhost::SurveyHeader(in, fs::file_size(source)), in, {});
    ASSERT_EQ(plan.cannot, "");
    ASSERT_FALSE(plan.steps.empty());
    const fs::path copy = dir / "copy.aif";
    {
      std::ofstream out(copy, std::ios::binary);
      hvxhost::WriteMend(in, plan, out);
    }
    const auto check = [&] {
      return hvxhost::CheckSound(plugin, source, copy, plan, imports, false, 4096);
    };
    EXPECT_NO_THROW(check());
    const Bytes good = fixtures::ReadFile(copy);
    Bytes changed = good;
    changed[changed.size() - 777] ^= 0x10;
    fixtures::WriteFile(copy, changed);
    EXPECT_THROW(check(), hvxhost::Failure);
    // A frame fewer in the copy's COMM: the rest of its frames still agree.
    changed = good;
    const size_t frames = static_cast<size_t>(std::search(changed.begin(), changed.end(),
                                                          kComm.begin(), kComm.end()) -
                                              changed.begin()) +
                          8 + 2;
    changed[frames + 3] = static_cast<uint8_t>(changed[frames + 3] - 1);
    fixtures::WriteFile(copy, changed);
    EXPECT_THROW(check(), hvxhost::Failure);
    if (!imports) {
      // Told as a count that differs, not as the import that runs out.
      try {
        check();
      } catch (const hvxhost::Failure& failure) {
        EXPECT_NE(std::string(failure.what()).find("frame counts differ"), std::string::npos)
            << failure.what();
      }
    }
  }
}

void SetVariable(const char* name, const std::string& value) {
#ifdef _WIN32
  _putenv_s(name, value.c_str());
#else
  setenv(name, value.c_str(), 1);
#endif
}

// A source libsndfile loses its way in (a missing pad byte) whose copy holds
// its sound bytes unchanged: the plug-in's reading of the copy is checked
// against libsndfile's, and a plug-in that changes a sample fails it.
TEST(Mend, ACopyOfUnchangedSoundBytesIsCheckedAgainstLibsndfilesReadingOfIt) {
  Bytes samples(400);
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<uint8_t>(i * 5);
  fixtures::TempDir dir;
  const fs::path source = dir / "twos.aifc";
  fixtures::WriteFile(source, AiffBuilder("AIFC")
                                  .RawChunk("NAME", 3, {'o', 'd', 'd'})
                                  .Chunk("COMM", CommData(1, 200, 16, 44100, "twos", ""))
                                  .Chunk("SSND", SsndData(samples))
                                  .Build());
  std::ifstream in(source, std::ios::binary);
  const hvxhost::MendPlan plan =
      hvxhost::PlanMend(hvxhost::SurveyHeader(in, fs::file_size(source)), in, {});
  ASSERT_EQ(plan.cannot, "");
  const fs::path copy = dir / "copy.aifc";
  {
    std::fstream out(copy, std::ios::binary | std::ios::in | std::ios::out | std::ios::trunc);
    hvxhost::WriteMend(in, plan, out);
    out.flush();
    const hvxhost::HeaderSurvey made = hvxhost::SurveyHeader(out, fs::file_size(copy));
    ASSERT_TRUE(hvxhost::CopiedSoundBytes(source, in, plan, out, made));
    // Not so with one of them changed.
    out.seekp(static_cast<std::streamoff>(made.soundStart + 9));
    out.put('\x55');
    out.flush();
    EXPECT_FALSE(hvxhost::CopiedSoundBytes(source, in, plan, out, made));
    out.seekp(static_cast<std::streamoff>(made.soundStart + 9));
    out.put(static_cast<char>(samples[9]));
  }
  const hvxhost::Plugin plugin(hvxtest::PluginPath());
  EXPECT_NO_THROW(hvxhost::CheckSound(plugin, source, copy, plan, false, true, 4096));
  SetVariable("DZ_TAMPER_TARGET", hvxtest::PluginPath());
  SetVariable("DZ_TAMPER_FRAME", "150");
  SetVariable("DZ_TAMPER_CHANNEL", "0");
  const hvxhost::Plugin tampered(TAMPER_PLUGIN_PATH);
  EXPECT_THROW(hvxhost::CheckSound(tampered, source, copy, plan, false, true, 4096),
               hvxhost::Failure);
}

// The chunks a writer or an editor left around the sound: each kept byte for
// byte and in its order.
TEST(Mend, EveryOtherChunkIsKeptByteForByteInItsOrder) {
  const Bytes samples = {1, 0, 2, 0, 3, 0, 0xFF, 0x7F};  // 4 frames, little-endian
  // One marker: count 1, id 1, position 2, then the name as a length byte 4 and "Loop", with a
  // zero to make the 14 bytes even. Position 2 lies inside the 4 frames, so nothing in this chunk
  // has to change; marker.aif below covers a position past the end.
  Bytes mark = {0, 1, 0, 1, 0, 0, 0, 2, 4, 'L', 'o', 'o', 'p', 0};
  // Chunks stand before, between and after COMM and SSND, so a copy that gathered the two or moved
  // the others to the end would fail. "(c) " with 5 bytes, "APPL" with 7 and "xyzw" with 1 are
  // odd-sized and need a pad byte, and "xyzw" is an id no standard defines.
  const Bytes source = AiffBuilder("AIFC")
                           .Chunk("FVER", {0xA2, 0x80, 0x51, 0x40})
                           .Chunk("NAME", {'k', 'i', 'c', 'k'})
                           .Chunk("COMM", CommData(1, 4, 16, 44100, "sowt", ""))
                           .Chunk("AUTH", {'m', 'e'})
                           .Chunk("(c) ", {'2', '0', '0', '1', '!'})
                           .Chunk("MARK", mark)
                           .Chunk("SSND", SsndData(samples))
                           .Chunk("APPL", {'p', 'd', 'a', 't', 1, 2, 3})
                           .Chunk("ANNO", {'a', 'n'})
                           .Chunk("xyzw", {9})
                           .Chunk("ID3 ", {'I', 'D', '3', 3, 0, 0, 0, 0, 0, 0})
                           .Build();
  fixtures::TempDir dir;
  fixtures::WriteFile(dir / "rich.aifc", source);
  const auto run = Hvxhost({"mend", (dir / "rich.aifc").string(), "-o", (dir / "out").string()});
  ASSERT_EQ(run.status, 0) << run.out << run.err;

  const fs::path copy = dir / "out" / "rich.aifc";
  const auto chunks = [](const fs::path& path) {
    const Bytes bytes = fixtures::ReadFile(path);
    std::vector<std::pair<std::string, Bytes>> found;
    for (const hvxhost::ChunkEntry& chunk : hvxhost::ReadAiffMetadata(path).chunks) {
      // The entry's offset points at the chunk's header, so 8 skips the four id bytes and four
      // size bytes. The size excludes the pad byte, which is therefore not compared. Nothing here
      // checks the bounds: each chunk must lie wholly inside the file.
      const auto start = bytes.begin() + static_cast<std::ptrdiff_t>(chunk.offset + 8);
      found.emplace_back(chunk.id, Bytes(start, start + chunk.size));
    }
    return found;
  };
  const auto was = chunks(dir / "rich.aifc");
  const auto is = chunks(copy);
  // Has to be an ASSERT: the loop indexes both lists with the source's count.
  ASSERT_EQ(is.size(), was.size());
  for (size_t i = 0; i < was.size(); ++i) {
    EXPECT_EQ(is[i].first, was[i].first) << "chunk " << i;
    // These two must differ from the source, because the compression type changes and the samples
    // are byte-swapped. Only their ids and places are compared here; the samples are checked at
    // the end of the test.
    if (was[i].first != "COMM" && was[i].first != "SSND") {
      EXPECT_EQ(is[i].second, was[i].second) << was[i].first;
    }
  }
  // The little-endian pairs 1 0, 2 0, 3 0 and FF 7F are 1, 2, 3 and 32767. Read without the swap,
  // the first would be 256.
  EXPECT_EQ(hvxtest::PluginSamples(copy, 0, 4),
            (std::vector<std::vector<float>>{
                {1 / 32768.0f, 2 / 32768.0f, 3 / 32768.0f, 32767 / 32768.0f}}));
}

// Damaged headers, as writers in the wild leave them, and files that cannot
// be mended: each verdict with its mend or its reason, and each copy read by
// the plug-in with the frames the sound data holds.
TEST(Mend, DamagedHeadersAreMendedAndTheRestSaidPlainly) {
  const Bytes frames1000(2000, 0x11);
  const Bytes comm = CommData(1, 1000, 16, 44100);
  const Bytes ssnd = SsndData(frames1000);
  const Bytes plain = AiffBuilder().Chunk("COMM", comm).Chunk("SSND", ssnd).Build();
  Bytes cutSsnd = plain;
  cutSsnd.resize(1000);
  Bytes cutId3 = AiffBuilder().Chunk("COMM", comm).Chunk("SSND", ssnd).Build();
  const Bytes id3Header = {'I', 'D', '3', 'x', 0, 0, 0, 100, 'I', 'D', '3', 3, 0, 0};
  cutId3.insert(cutId3.end(), id3Header.begin(), id3Header.end());
  const Bytes markPastEnd = {0, 1, 0, 7, 0, 0, 0x13, 0x88, 3, 'E', 'n', 'd'};  // frame 5000
  const Bytes junk = {'z', 'z', 'z', 'z', 'z', 'z', 'z', 'z', 'z', 'z'};
  const auto withJunk = [&](Bytes bytes) {
    bytes.insert(bytes.end(), junk.begin(), junk.end());
    return bytes;
  };

  struct Case {
    const char* name;
    Bytes bytes;
    const char* verdict;
    const char* mendOrReason;
    int64_t frames;  // of the copy
  };
  const std::vector<Case> cases = {
      // Python's aifc: one frame fewer than the sound data holds, which the
      // host imports as it is; mended for another reason, the copy keeps
      // the COMM's frames.
      {"one-short.aif",
       AiffBuilder().Chunk("COMM", CommData(1, 999, 16, 44100)).Chunk("SSND", ssnd).Build(),
       "clean", "", 0},
      {"one-short.aifc",
       AiffBuilder("AIFC")
           .Chunk("COMM", CommData(1, 999, 16, 44100, "sowt", ""))
           .Chunk("SSND", ssnd)
           .Build(),
       "mended", "'sowt' little-endian to big-endian", 999},
      // Bytes after a right FORM chunk: the host imports it as it is.
      {"after-form.aif", withJunk(plain), "clean", "", 0},
      {"after-form.aifc",
       withJunk(AiffBuilder("AIFC")
                    .Chunk("COMM", CommData(1, 1000, 16, 44100, "sowt", ""))
                    .Chunk("SSND", ssnd)
                    .Build()),
       "mended", "bytes after the FORM", 1000},
      {"truncated.aif", cutSsnd, "mended", "frame count", 473},
      // An odd chunk without its pad byte, before the chunks the host needs.
      {"no-pad.aif",
       AiffBuilder()
           .RawChunk("NAME", 3, {'o', 'd', 'd'})
           .Chunk("COMM", comm)
           .Chunk("SSND", ssnd)
           .Build(),
       "mended", "pad bytes", 1000},
      {"form-size.aif", WithFormSize(plain, 99999), "mended", "FORM size", 1000},
      {"cut-id3.aif", WithFormSize(cutId3, static_cast<uint32_t>(cutId3.size() - 8)), "mended",
       "chunk sizes", 1000},
      // The same ID3 chunk after the FORM chunk is no part of it.
      {"id3-after-form.aif", cutId3, "clean", "", 0},
      {"marker.aif",
       AiffBuilder().Chunk("COMM", comm).Chunk("MARK", markPastEnd).Chunk("SSND", ssnd).Build(),
       "mended", "markers", 1000},
      {"same-comm-twice.aif",
       AiffBuilder().Chunk("COMM", comm).Chunk("SSND", ssnd).Chunk("COMM", comm).Build(), "mended",
       "second chunk left out", 1000},
      {"clean.aif", plain, "clean", "", 0},
      // Two COMM chunks that disagree: what the host imports, it keeps; a
      // file it refuses cannot be mended, since which is right cannot be told.
      {"two-comms.aif",
       AiffBuilder()
           .Chunk("COMM", comm)
           .Chunk("SSND", ssnd)
           .Chunk("COMM", CommData(2, 9, 8, 8000))
           .Build(),
       "clean", "", 0},
      {"two-comms.aifc",
       AiffBuilder("AIFC")
           .Chunk("COMM", CommData(1, 1000, 16, 44100, "sowt", ""))
           .Chunk("SSND", ssnd)
           .Chunk("COMM", CommData(2, 9, 8, 8000, "sowt", ""))
           .Build(),
       "cannot", "two 'COMM' chunks that disagree", 0},
      {"no-ssnd.aif", AiffBuilder().Chunk("COMM", comm).Build(), "cannot", "no sound data", 0},
      {"mace.aifc",
       AiffBuilder("AIFC")
           .Chunk("COMM", CommData(1, 1000, 8, 22050, "MAC3", "MACE 3-to-1"))
           .Chunk("SSND", SsndData(Bytes(334, 1)))
           .Build(),
       "cannot", "'MAC3' (MACE 3:1): nothing here decodes it", 0},
      {"double.aifc",
       AiffBuilder("AIFC")
           .Chunk("COMM", CommData(1, 10, 64, 8000, "fl64", ""))
           .Chunk("SSND", SsndData(Bytes(80, 0)))
           .Build(),
       "cannot", "--lossy-fl64-to-fl32", 0},
  };
  fixtures::TempDir dir;
  fs::create_directory(dir / "in");
  for (const Case& c : cases) fixtures::WriteFile(dir / "in" / c.name, c.bytes);
  const auto run = Hvxhost({"mend", "--json", (dir / "in").string(), "-o", (dir / "out").string()});
  EXPECT_EQ(run.status, 1);  // some cannot be mended
  const auto files = ByName(json::parse(run.out), dir / "in");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const json& file = files.at(c.name);
    EXPECT_EQ(file.at("verdict"), c.verdict) << file.dump();
    const fs::path copy = dir / "out" / c.name;
    if (std::string(c.verdict) == "mended") {
      EXPECT_TRUE(HasMend(file, c.mendOrReason)) << file.dump();
      EXPECT_EQ(hvxtest::ReadAudio(copy).info.frames, c.frames);
      const auto samples = hvxtest::PluginSamples(copy, 0, static_cast<uint64_t>(c.frames));
      ASSERT_EQ(samples.size(), 1u);
      EXPECT_EQ(samples[0], std::vector<float>(static_cast<size_t>(c.frames), 0x1111 / 32768.0f));
    } else {
      EXPECT_TRUE(Contains(file.at("reason").get<std::string>(), c.mendOrReason)) << file.dump();
      EXPECT_FALSE(fs::exists(copy));
    }
  }
  // The bytes after the FORM are the source's, after the copy's FORM.
  const Bytes kept = fixtures::ReadFile(dir / "out" / "after-form.aifc");
  ASSERT_GT(kept.size(), junk.size());
  EXPECT_EQ(Bytes(kept.end() - 10, kept.end()), junk);
  EXPECT_EQ(aiff::be32(kept.data() + 4), kept.size() - 18);
  // The marker is moved to the end of the sound, the NAME text kept with its pad byte.
  const hvxhost::AiffMetadata marked = hvxhost::ReadAiffMetadata(dir / "out" / "marker.aif");
  ASSERT_EQ(marked.markers.size(), 1u);
  EXPECT_EQ(marked.markers[0].position, 1000u);
  const hvxhost::AiffMetadata padded = hvxhost::ReadAiffMetadata(dir / "out" / "no-pad.aif");
  ASSERT_FALSE(padded.texts.empty());
  EXPECT_EQ(padded.texts[0].text, "odd");
}

// A library as it is: files in folders, most fine, some to mend, one that
// cannot be, other files beside them.
TEST(Mend, AFolderIsMirroredWithOnlyTheFilesThatNeedMending) {
  fixtures::TempDir dir;
  const fs::path in = dir / "Samples";
  fs::create_directories(in / "drums" / "old");
  hvxtest::WriteAudio(in / "fine.aif", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 1, 100);
  WriteBySndfile(in / "drums" / "old" / "kick.aiff", SF_FORMAT_AIFF | SF_FORMAT_ULAW, 1, 100);
  // Named in Latin-1, as old systems wrote names: mirrored with the same bytes.
  WriteBySndfile(in / "drums" / "caf\xE9.aif", SF_FORMAT_AIFF | SF_FORMAT_PCM_16 | SF_ENDIAN_LITTLE,
                 2, 100);
  fixtures::WriteFile(in / "drums" / "mace.aifc",
                      AiffBuilder("AIFC")
                          .Chunk("COMM", CommData(1, 6, 8, 22050, "MAC6", ""))
                          .Chunk("SSND", SsndData(Bytes(2, 0)))
                          .Build());
  fixtures::WriteFile(in / "notes.txt", {'h', 'i'});

  const fs::path out = dir / "Mended";
  const auto dry = Hvxhost({"mend", "--dry-run", in.string(), "-o", out.string()});
  EXPECT_EQ(dry.status, 1);
  EXPECT_TRUE(Contains(dry.out, "4 files: 2 to mend, 1 need nothing, 1 cannot be mended"))
      << dry.out;
  EXPECT_FALSE(fs::exists(out));

  const auto run = Hvxhost({"mend", "-j", "2", in.string(), "-o", out.string()});
  EXPECT_EQ(run.status, 1) << run.out << run.err;
  EXPECT_TRUE(Contains(run.out, "4 files: 2 mended, 1 need nothing, 1 cannot be mended"))
      << run.out;
  EXPECT_TRUE(Contains(run.out, "1 file:  'ulaw' mu-law to 16-bit")) << run.out;
  EXPECT_TRUE(Contains(run.out, "cannot  " + (in / "drums" / "mace.aifc").string() +
                                    ": compression 'MAC6' (MACE 6:1): nothing here decodes it"))
      << run.out;
  std::vector<std::string> written;
  for (const auto& entry : fs::recursive_directory_iterator(out)) {
    if (entry.is_regular_file()) {
      written.push_back(hvxtest::Utf8Name(entry.path().lexically_relative(out)));
    }
  }
  std::sort(written.begin(), written.end());
  EXPECT_EQ(written, (std::vector<std::string>{hvxtest::Utf8Name(fs::path("drums") / "caf\xE9.aif"),
                                               "drums/old/kick.aiff"}));
  const auto listed =
      Hvxhost({"mend", "--json", "--dry-run", "--force", in.string(), "-o", out.string()});
  bool named = false;
  const json document = json::parse(listed.out);
  for (const auto& file : document.at("files")) {
    if (file.at("pathBytes").is_null()) continue;
    named = true;
    // The name's bytes, in hex, as the JSON of scan carries them.
    const std::string hex = file.at("outputBytes").get<std::string>();
    std::string output;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
      output += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    }
    EXPECT_EQ(output, (out / "drums" / "caf\xE9.aif").string()) << file.dump();
  }
#ifdef _WIN32  // a Windows name is Unicode: JSON carries it whole
  EXPECT_FALSE(named) << listed.out;
#else
  EXPECT_TRUE(named) << listed.out;
#endif

  // With links, the mirror holds the whole library: the file that needs
  // nothing is the same file, not a copy.
  const auto linked = Hvxhost({"mend", "--link-unchanged", in.string(), "-o", out.string()});
  EXPECT_EQ(linked.status, 1);
  EXPECT_TRUE(fs::equivalent(in / "fine.aif", out / "fine.aif"));
  EXPECT_FALSE(fs::exists(out / "notes.txt"));
}

TEST(Mend, InPlaceReplacesTheFileOnlyWithItsCheckedCopy) {
  fixtures::TempDir dir;
  const fs::path file = dir / "take.aif";
  WriteBySndfile(file, SF_FORMAT_AIFF | SF_FORMAT_ULAW, 2, 300);
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  const hvxtest::Audio before = hvxtest::ReadAudio(file);

  const auto run = Hvxhost({"mend", "--in-place", file.string()});
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_EQ(hvxtest::Listing(dir.path()), (std::vector<std::string>{"take.aif"}));
#ifndef _WIN32
  // Windows keeps no permission bits beyond read-only, which mend_place_test holds.
  EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
#endif
  ExpectSameBits(hvxtest::PluginSamples(file, 0, 300), before.channels, "the mended file");
  // Mended once, there is nothing more to mend.
  EXPECT_TRUE(Contains(Hvxhost({"mend", "--in-place", file.string()}).out,
                       "1 file: 0 mended, 1 need nothing"));
}

#ifndef _WIN32  // interrupted by a limit on the size of files written, as POSIX has
TEST(Mend, AnInterruptedInPlaceMendLeavesTheOriginalAsItWas) {
  fixtures::TempDir dir;
  const fs::path file = dir / "long.aif";
  WriteBySndfile(file, SF_FORMAT_AIFF | SF_FORMAT_ULAW, 2, 200000);
  const Bytes original = fixtures::ReadFile(file);
  // The copy is twice the source: a limit on the size of files written stops
  // hvxhost (SIGXFSZ) in the middle of writing it.
  const auto run = Hvxhost({"mend", "--in-place", file.string()}, "ulimit -f 256;");
  EXPECT_NE(run.status, 0) << run.out << run.err;
  EXPECT_EQ(fixtures::ReadFile(file), original);
  EXPECT_EQ(hvxtest::Listing(dir.path()), (std::vector<std::string>{"long.aif"}));
}
#endif

// The decoders against libsndfile's, on every byte a G.711 file can hold and
// on IMA ADPCM packets of any content (step indices beyond the table too).
TEST(Mend, DecodersGiveLibsndfilesNumbers) {
  fixtures::TempDir dir;
  Bytes every(256);
  for (int i = 0; i < 256; ++i) every[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
  std::mt19937 random(7);
  Bytes packets(34 * 2 * 40);
  for (uint8_t& byte : packets) byte = static_cast<uint8_t>(random());

  struct Case {
    const char* compression;
    Bytes stored;
    int channels;
  };
  for (const Case& c : {Case{"ulaw", every, 1}, Case{"alaw", every, 1}, Case{"ima4", packets, 2}}) {
    SCOPED_TRACE(c.compression);
    const bool ima = std::string(c.compression) == "ima4";
    const auto frames = static_cast<uint32_t>(ima ? c.stored.size() / 34 / 2 * 64 : 256);
    const fs::path path = dir / (std::string(c.compression) + ".aifc");
    fixtures::WriteFile(path, AiffBuilder("AIFC")
                                  .Chunk("COMM", CommData(static_cast<int16_t>(c.channels),
                                                          ima ? frames / 64 : frames, ima ? 16 : 8,
                                                          8000, c.compression, ""))
                                  .Chunk("SSND", SsndData(c.stored))
                                  .Build());
    SF_INFO info{};
    SNDFILE* file = hvxtest::OpenSndfile(path, SFM_READ, info);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    std::vector<short> expected(size_t{frames} * static_cast<size_t>(c.channels));
    EXPECT_EQ(sf_readf_short(file, expected.data(), frames), frames);
    sf_close(file);

    aiff::CommChunk comm;
    comm.numChannels = static_cast<int16_t>(c.channels);
    comm.sampleSize = ima ? 16 : 8;
    comm.compression = aiff::Compression::Unsupported;
    comm.compressionType = aiff::be32(reinterpret_cast<const uint8_t*>(c.compression));
    const auto plan = hvxhost::PlanSound(aiff::kAifc, comm);
    ASSERT_TRUE(plan);
    Bytes decoded;
    hvxhost::ConvertSound(*plan, c.stored.data(), c.stored.size() / plan->source.packetBytes,
                          decoded);
    ASSERT_EQ(decoded.size(), expected.size() * 2);
    for (size_t i = 0; i < expected.size(); ++i) {
      const auto value = static_cast<int16_t>((decoded[2 * i] << 8) | decoded[2 * i + 1]);
      ASSERT_EQ(value, expected[i]) << "sample " << i;
    }
  }
}

// The header warnings and the ID3 text, in info and scan.
TEST(Mend, InfoAndScanShowHeaderWarningsAndId3Text) {
  fixtures::TempDir dir;
  // The 27 bytes are two ID3v2.3 frames, each with a 10-byte header. TIT2 has a body of 5, an
  // encoding byte and "Kick", making 15; TSSE has a body of 2, making 12. If a text changes, its
  // frame size and this total must change with it.
  const Bytes id3 = {'I', 'D', '3', 3,   0,   0, 0, 0, 0, 27,  // 27 bytes of frames
                     'T', 'I', 'T', '2', 0,   0, 0, 5, 0, 0,  0, 'K', 'i', 'c',
                     'k', 'T', 'S', 'S', 'E', 0, 0, 0, 2, 0,  0, 0,   'x'};
  // COMM announces 99 frames, but 200 bytes of 16-bit mono hold 100, which raises the one warning
  // expected. The NAME byte 8E is e-acute in Mac Roman and must come out as the UTF-8 pair C3 A9.
  fixtures::WriteFile(dir / "short.aif", AiffBuilder()
                                             .Chunk("COMM", CommData(1, 99, 16, 44100))
                                             .Chunk("NAME", {'c', 'a', 'f', 0x8E})  // Mac Roman
                                             .Chunk("SSND", SsndData(Bytes(200, 0)))
                                             .Chunk("ID3 ", id3)
                                             .Build());
  const auto info = Hvxhost({"info", "--json", "--no-levels", (dir / "short.aif").string()});
  const json file = json::parse(info.out).at("files").at(0);
  ASSERT_EQ(file.at("headerWarnings").size(), 1u) << file.dump();
  EXPECT_EQ(file.at("headerWarnings")[0].at("kind"), "frames");
  EXPECT_EQ(file.at("headerWarnings")[0].at("text"),
            "COMM says 99 frames, the sound data holds 100; the host imports 99, libsndfile reads "
            "100");
  EXPECT_EQ(file.at("texts")[0].at("text"), "caf\xC3\xA9");
  EXPECT_EQ(file.at("id3").at("text").at("title"), "Kick");
  EXPECT_EQ(file.at("id3").at("text").at("encoder"), "x");

  const auto text = Hvxhost({"info", "--no-levels", (dir / "short.aif").string()});
  EXPECT_TRUE(Contains(text.out, "  warning      COMM says 99 frames")) << text.out;
  EXPECT_TRUE(Contains(text.out, "  ID3 title    \"Kick\"\n")) << text.out;

  const auto scan = Hvxhost({"scan", "--json", dir.path().string()});
  const json scanned = json::parse(scan.out).at("files").at(0);
  // Comparing whole arrays ties scan to info in kind, text and number of warnings.
  EXPECT_EQ(scanned.at("headerWarnings"), file.at("headerWarnings"));
  // The two commands nest the title differently: directly under "id3" in scan, under "id3" and
  // "text" in info.
  EXPECT_EQ(scanned.at("id3").at("title"), "Kick");
}

}  // namespace
