// hvxhost info beside soxi and sndfile-info: the header, the chunks besides
// sound, levels, as text and JSON; and -q and -v.
#include "tests/fixtures/aiff_builder.h"
#include "tests/tools/e2e/hvxhost_support.h"
#include "tests/tools/fixtures/id3_tag.h"
#include "tests/tools/fixtures/tagged_aiff.h"
#include "tools/hvxhost/tags/id3_text.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

namespace {

using hvxtest::Hvxhost;
using nlohmann::json;

// A plain substring search. Most of the expected lines below include their line feed, so a match
// also fixes where the line ends.
bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST(Info, FormatFileInformationAndLevelsAsJson) {
  fixtures::TempDir dir;
  const auto source = dir / "tone.aif";
  // 96000 frames at 48000 Hz last exactly 2 seconds, so the duration can be compared without a
  // tolerance.
  hvxtest::WriteAudio(source, SF_FORMAT_AIFF | SF_FORMAT_PCM_24, 2, 96000, 48000);
  const auto run = Hvxhost({"info", "--json", source.string()});
  ASSERT_EQ(run.status, 0) << run.err;
  const json document = json::parse(run.out);
  ASSERT_EQ(document.at("formats").size(), 1u);
  const json& format = document.at("formats")[0];
  EXPECT_EQ(format.at("type"), "AIFF");
  EXPECT_EQ(format.at("secondType"), "AIFC");
  // A braced list of two strings makes a JSON array here: nlohmann turns a list into an object
  // only if each element is itself a pair that starts with a string.
  EXPECT_EQ(format.at("extensions"), json({"aif", "aiff"}));
  const json& file = document.at("files").at(0);
  EXPECT_EQ(file.at("format"), "AIFF");
  EXPECT_EQ(file.at("bits"), 24);
  EXPECT_EQ(file.at("channels"), 2);
  EXPECT_EQ(file.at("sampleRate"), 48000.0);
  EXPECT_EQ(file.at("sampleType"), "Int24BE");
  EXPECT_EQ(file.at("sampleTypeValue"), 9);
  EXPECT_EQ(file.at("frames"), 96000);
  EXPECT_EQ(file.at("durationSeconds"), 2.0);
  EXPECT_EQ(file.at("duration"), "00:00:02.000");
  EXPECT_EQ(file.at("fileSize"), std::filesystem::file_size(source));
  ASSERT_EQ(file.at("levels").size(), 2u);
  // WriteAudio puts a full-scale 1.0 in the first sample of channel 0, so its peak must come out
  // close to 1.
  EXPECT_GT(file.at("levels")[0].at("peak").get<double>(), 0.9);
}

TEST(Info, TextChunksCommentsMarkersInstrumentAndId3) {
  fixtures::TempDir dir;
  const auto source = dir / "tagged.aif";
  fixtures::WriteFile(source, fixtures::TaggedAiff());

  const auto text = Hvxhost({"info", "--chunks", source.string()});
  ASSERT_EQ(text.status, 0) << text.err;
  // The chunk lines can be checked against each other, as a chunk takes 8 header bytes plus its
  // size. INST at 228 with 20 bytes ends at 256, where the ID3 chunk starts; its 10 bytes end at
  // 274, where SSND starts; and 274 + 8 + 408 is 690, the file size. The 408 bytes of SSND are 8
  // bytes of offset and block size and 400 of sound, 4 for each of the 100 frames.
  for (const char* line : {
           "  file size    690 bytes\n",
           "  format       AIFF\n",
           "  stored width 16 bits\n",
           "  duration     00:00:00.002 = 100 samples\n",
           "  name         \"Tagged tone\"\n",
           "  author       \"A. Writer\"\n",
           "  copyright    \"2026 Example\"\n",
           "  annotation   \"first note\"\n",
           "  annotation   \"second\"\n",
           "  comment      2001-02-03 04:05:06 UTC: \"recorded on a Tuesday\"\n",
           "  comment      2001-02-03 04:06:06 UTC, marker 2: \"loop ends here\"\n",
           "  marker 1     frame 10 (00:00:00.000): \"Start\"\n",
           "  marker 2     frame 90 (00:00:00.002): \"Loop end\"\n",
           "  instrument   base note 60 (C4), detune -5 cents, notes 0 to 127, velocities 1 to "
           "127, gain -3 dB\n",
           "  sustain loop forward, from marker 1 to marker 2\n",
           "  ID3          present: 10 bytes at 256\n",
           "               'INST'         228          20\n",
           "               'SSND'         274         408\n",
       }) {
    EXPECT_TRUE(Contains(text.out, line)) << line << "\n" << text.out;
  }

  const auto run = Hvxhost({"info", "--json", "--chunks", "--no-levels", source.string()});
  ASSERT_EQ(run.status, 0) << run.err;
  const json file = json::parse(run.out).at("files").at(0);
  // The texts are an array and not an object keyed by chunk, because ANNO may occur more than
  // once; the comparison also fixes their order.
  EXPECT_EQ(file.at("texts"), json::parse(R"([{"chunk": "NAME", "text": "Tagged tone"},
      {"chunk": "AUTH", "text": "A. Writer"}, {"chunk": "(c) ", "text": "2026 Example"},
      {"chunk": "ANNO", "text": "first note"}, {"chunk": "ANNO", "text": "second"}])"));
  // AIFF counts time in seconds from the start of 1904. 3064017966 less the 2082844800 seconds up
  // to 1970 is Unix time 981173166, which is the UTC time expected here.
  EXPECT_EQ(file.at("comments").at(1),
            json::parse(R"({"time": "2001-02-03T04:06:06Z", "timeStamp": 3064017966,
                            "marker": 2, "text": "loop ends here"})"));
  EXPECT_EQ(file.at("markers"), json::parse(R"([{"id": 1, "position": 10, "name": "Start"},
      {"id": 2, "position": 90, "name": "Loop end"}])"));
  EXPECT_EQ(file.at("instrument").at("baseNote"), 60);
  EXPECT_EQ(file.at("instrument").at("sustainLoop"),
            json::parse(R"({"playMode": 1, "beginMarker": 1, "endMarker": 2})"));
  EXPECT_EQ(file.at("id3").at("offset"), 256);
  EXPECT_EQ(file.at("id3").at("size"), 10);
  // The size is checked with ASSERT because the next line indexes the array. An offset is that of
  // the chunk's header, while the size leaves the 8 header bytes out.
  ASSERT_EQ(file.at("chunks").size(), 11u);
  EXPECT_EQ(file.at("chunks")[6], json::parse(R"({"id": "COMT", "offset": 128, "size": 54})"));
  EXPECT_FALSE(file.contains("levels"));  // --no-levels
}

// Every text frame by its name, lyrics and pictures, in info's text and
// JSON and in scan's JSON.
TEST(Info, EveryId3TextFrameByItsName) {
  // Reading the text of a tag is optional in a build; without it the test is skipped with the
  // reason, since none of the names below could appear.
  if (!hvxhost::Id3TextAvailable()) GTEST_SKIP() << hvxhost::Id3TextUnavailable();
  using fixtures::Id3TextFrame;
  const fixtures::Bytes tag = fixtures::Id3Tag({
      Id3TextFrame("TIT2", "Kick 3"),
      Id3TextFrame("TPE1", "Drummer"),
      Id3TextFrame("TALB", "Kit"),
      Id3TextFrame("TPE2", "Various"),
      Id3TextFrame("TCOM", "A. Composer"),
      Id3TextFrame("TCON", "(17)"),  // by its number in the ID3v1 list: Rock
      Id3TextFrame("TYER", "2026"),
      Id3TextFrame("TRCK", "3/12"),
      Id3TextFrame("TPOS", "1/2"),
      Id3TextFrame("TBPM", "120"),
      Id3TextFrame("TKEY", "Am"),
      Id3TextFrame("TCOP", "2026 Example"),
      fixtures::Id3UserFrame("mood board", "calm"),
      fixtures::Id3LyricsFrame("la la"),
      fixtures::Id3PictureFrame("image/png", 3, 1234),
      fixtures::Id3PictureFrame("image/jpeg", 8, 99),
  });
  fixtures::TempDir dir;
  const auto source = dir / "kick.aif";
  // Four frames of 16-bit mono are the 8 bytes of silence given to SSND, so the file is sound
  // apart from its tag, which comes after the audio.
  fixtures::WriteFile(source, fixtures::AiffBuilder("AIFF")
                                  .Chunk("COMM", fixtures::CommData(1, 4, 16, 44100))
                                  .Chunk("SSND", fixtures::SsndData(fixtures::Bytes(8, 0)))
                                  .Chunk("ID3 ", tag)
                                  .Build());
  const auto text = Hvxhost({"info", "--no-levels", source.string()});
  ASSERT_EQ(text.status, 0) << text.err;
  for (const char* line : {
           "  ID3 title    \"Kick 3\"\n",
           "  ID3 album artist \"Various\"\n",
           "  ID3 composer \"A. Composer\"\n",
           "  ID3 genre    \"Rock\"\n",
           "  ID3 year     \"2026\"\n",
           "  ID3 track    \"3/12\"\n",
           "  ID3 disc     \"1/2\"\n",
           "  ID3 BPM      \"120\"\n",
           "  ID3 key      \"Am\"\n",
           "  ID3 lyrics   present\n",
           "  ID3 picture  front cover, image/png, 1234 bytes\n",
           "  ID3 picture  artist, image/jpeg, 99 bytes\n",
           "  ID3 copyright \"2026 Example\"\n",
           "  ID3 mood board \"calm\"\n",
       }) {
    EXPECT_TRUE(Contains(text.out, line)) << line << "\n" << text.out;
  }

  const auto run = Hvxhost({"info", "--json", "--no-levels", source.string()});
  const json id3 = json::parse(run.out).at("files").at(0).at("id3").at("text");
  EXPECT_EQ(id3.at("genre"), "Rock");
  EXPECT_EQ(id3.at("track"), "3/12");
  EXPECT_EQ(id3.at("albumArtist"), "Various");
  EXPECT_EQ(id3.at("bpm"), "120");
  EXPECT_EQ(id3.at("key"), "Am");
  // Info tells that lyrics are there, not what they say, so the JSON holds a boolean.
  EXPECT_EQ(id3.at("lyrics"), true);
  EXPECT_EQ(id3.at("pictures"), json::parse(R"([{"type": "front cover", "mime": "image/png",
      "bytes": 1234}, {"type": "artist", "mime": "image/jpeg", "bytes": 99}])"));
  // The user frame is keyed by its own description, "mood board".
  EXPECT_EQ(id3.at("other"), json::parse(R"({"copyright": "2026 Example", "mood board": "calm"})"));

  // Scan holds directly under "id3" what info holds under "id3" and then "text"; the two objects
  // must be equal, so a change to one command's fields has to reach the other.
  const auto scan = Hvxhost({"scan", "--json", source.string()});
  EXPECT_EQ(json::parse(scan.out).at("files").at(0).at("id3"), id3);
}

TEST(Info, AnId3ChunkPastTheEndIsSaidToBe) {
  fixtures::TempDir dir;
  const auto source = dir / "cut.aif";
  fixtures::Bytes bytes = fixtures::AiffBuilder("AIFF")
                              .Chunk("COMM", fixtures::CommData(1, 4, 16, 44100))
                              .Chunk("SSND", fixtures::SsndData(fixtures::Bytes(8, 0)))
                              .Build();
  // The offset at which the header of the added chunk will start, which is the position info has
  // to print.
  const size_t at = bytes.size();
  // 'ID3 ' claiming 2.6 GB, of which the file holds 10 bytes.
  const fixtures::Bytes id3 = {'I', 'D', '3', ' ', 0x9C, 0x08, 0x00, 0x00, 'I',
                               'D', '3', 3,   0,   0,    0,    0,    0,    0};
  // Added by hand so that the size field can lie. The 18 bytes are an 8-byte chunk header and a
  // 10-byte tag header; the size bytes 9C 08 00 00 make 2617769984, which is also too large for a
  // signed 32-bit number.
  bytes.insert(bytes.end(), id3.begin(), id3.end());
  fixtures::WriteFile(source, bytes);
  const auto text = Hvxhost({"info", "--no-levels", source.string()});
  EXPECT_TRUE(Contains(text.out, "  ID3          10 bytes at " + std::to_string(at) +
                                     " (it claims 2617769984, past the end of the file)\n"))
      << text.out;
  const auto run = Hvxhost({"info", "--json", "--no-levels", source.string()});
  const json file = json::parse(run.out).at("files").at(0);
  // "size" repeats the claim from the chunk header, and "held" is what the file really has after
  // it, so a reader of the JSON can tell the two apart.
  EXPECT_EQ(file.at("id3").at("size"), 2617769984u);
  EXPECT_EQ(file.at("id3").at("held"), 10);
}

TEST(Info, ACommentOfTimeStampZeroHasNoTime) {
  fixtures::TempDir dir;
  const auto source = dir / "untimed.aif";
  // The COMT bytes are, in order, a count of 1, a four-byte time stamp of 0, marker 0, a text
  // length of 4 and the text "none".
  fixtures::WriteFile(source, fixtures::AiffBuilder()
                                  .Chunk("COMM", fixtures::CommData(1, 4, 16, 8000))
                                  .Chunk("COMT", {0, 1, 0, 0, 0, 0, 0, 0, 0, 4, 'n', 'o', 'n', 'e'})
                                  .Chunk("SSND", fixtures::SsndData(fixtures::Bytes(8, 0)))
                                  .Build());
  const auto text = Hvxhost({"info", "--no-levels", source.string()});
  EXPECT_TRUE(Contains(text.out, "  comment      no time: \"none\"\n")) << text.out;
  const json file =
      json::parse(Hvxhost({"info", "--json", "--no-levels", source.string()}).out).at("files")[0];
  // Taken literally, a time stamp of 0 would be the first second of 1904. The JSON gives null for
  // the time but keeps the raw 0 beside it.
  EXPECT_EQ(file.at("comments"),
            json::parse(R"([{"time": null, "timeStamp": 0, "marker": 0, "text": "none"}])"));
}

TEST(Info, ARefusedFileShowsItsHeaderAndTheReason) {
  fixtures::TempDir dir;
  const auto source = dir / "sowt.aifc";
  // Forty bytes at 4 bytes per stereo frame of 16 bits are the 10 frames expected below; at 44100
  // Hz they last 0.23 ms, which prints as 00:00:00.000.
  fixtures::WriteFile(source, fixtures::SimpleAiff(2, 16, 44100, fixtures::Bytes(40, 1), "sowt"));
  const auto good = dir / "good.aif";
  hvxtest::WriteAudio(good, SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 1, 10);
  // The refused file comes first on purpose of the checks below: the good one after it must still
  // be shown, and the exit status must be 1 although one of the two succeeded.
  const auto run = Hvxhost({"info", source.string(), good.string()});
  EXPECT_EQ(run.status, 1);
  // Channels, rate, width and frames must be printed even though GetFileInfo refused the file.
  for (const char* line :
       {"  format       AIFF-C, compression 'sowt' (little-endian PCM)\n",
        "  refused      GetFileInfo answered UnsupportedCompression (30): AIFF-C compression "
        "'sowt' (little-endian PCM) is not supported\n",
        "  channels     2\n", "  sample rate  44100 Hz\n", "  stored width 16 bits\n",
        "  frames       10\n", "  duration     00:00:00.000 = 10 samples\n"}) {
    EXPECT_TRUE(Contains(run.out, line)) << line << "\n" << run.out;
  }
  // A file's block starts with its path on a line of its own, so this finds the block of the
  // second file.
  EXPECT_TRUE(Contains(run.out, good.string() + "\n  file size")) << run.out;

  const json file = json::parse(Hvxhost({"info", "--json", source.string()}).out).at("files")[0];
  EXPECT_EQ(file.at("result"), "UnsupportedCompression (30)");
  EXPECT_EQ(file.at("compression"), "sowt");
  EXPECT_EQ(file.at("compressionName"), "little-endian PCM");
  EXPECT_EQ(file.at("channels"), 2);
  EXPECT_EQ(file.at("sampleRate"), 44100.0);
  EXPECT_EQ(file.at("bits"), 16);
  EXPECT_EQ(file.at("frames"), 10);
  EXPECT_EQ(file.at("duration"), "00:00:00.000");

  // IMA ADPCM's COMM counts packets of 64 frames: 35 of them are 2240.
  const auto ima = dir / "ima4.aifc";
  // A mono ima4 packet is 34 bytes and decodes to 64 frames, so the sound data is 35 * 34 = 1190
  // bytes long and holds 35 * 64 = 2240 frames.
  fixtures::WriteFile(ima, fixtures::AiffBuilder("AIFC")
                               .Chunk("COMM", fixtures::CommData(1, 35, 16, 44100, "ima4", ""))
                               .Chunk("SSND", fixtures::SsndData(fixtures::Bytes(35 * 34, 0)))
                               .Build());
  // 2240 frames at 44100 Hz are 0.05079 seconds; the expected .051 shows that milliseconds are
  // rounded, not cut off.
  const auto packed = Hvxhost({"info", "--no-levels", ima.string()});
  EXPECT_TRUE(Contains(packed.out,
                       "  frames       2240 (COMM counts 35 packets of 64 frames)\n"
                       "  duration     00:00:00.051 = 2240 samples\n"))
      << packed.out;
  const json imaJson =
      json::parse(Hvxhost({"info", "--json", "--no-levels", ima.string()}).out).at("files")[0];
  EXPECT_EQ(imaJson.at("frames"), 2240);
  EXPECT_NEAR(imaJson.at("durationSeconds").get<double>(), 2240 / 44100.0, 1e-9);
  // Scan must convert packets to frames as info does; the raw count from COMM would give 35.
  const json scanned = json::parse(Hvxhost({"scan", "--json", ima.string()}).out).at("files")[0];
  EXPECT_EQ(scanned.at("frames"), 2240);
  EXPECT_EQ(scanned.at("duration"), "00:00:00.051");
}

TEST(Info, TheCompressionNameTheFileStoresWhereHvxhostNamesItOtherwise) {
  fixtures::TempDir dir;
  // Builds a one-frame, 8-bit file whose stored compression name is the one thing that varies, so
  // a difference between the two outputs comes from the name.
  const auto aifc = [](const std::string& name) {
    return fixtures::AiffBuilder("AIFC")
        .Chunk("COMM", fixtures::CommData(1, 1, 8, 8000, "NONE", name))
        .Chunk("SSND", fixtures::SsndData({1}))
        .Build();
  };
  const auto latin1 = dir / "latin1.aifc";
  const auto same = dir / "same.aifc";
  // \xE9 is a Latin-1 letter and, followed by a space, not valid UTF-8. Info is expected to print
  // it as the four characters \xE9, in the text as well as in the JSON.
  fixtures::WriteFile(latin1, aifc("caf\xE9 PCM"));
  fixtures::WriteFile(same, aifc("uncompressed"));
  const auto run = Hvxhost({"info", "--no-levels", latin1.string(), same.string()});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(Contains(run.out,
                       "compression 'NONE' (uncompressed)\n"
                       "  named        \"caf\\xE9 PCM\" in the file\n"))
      << run.out;
  // Equal first and last positions mean a single occurrence, and the check above has shown that
  // there is one. The second file, whose stored name matches hvxhost's own, therefore gets no such
  // line.
  EXPECT_EQ(run.out.find("named "), run.out.rfind("named ")) << run.out;

  const json files =
      json::parse(Hvxhost({"info", "--json", "--no-levels", latin1.string(), same.string()}).out)
          .at("files");
  // Unlike the text, the JSON gives the stored name for both files, also where it matches.
  EXPECT_EQ(files[0].at("storedCompressionName"), "caf\\xE9 PCM");
  EXPECT_EQ(files[1].at("storedCompressionName"), "uncompressed");
}

TEST(QuietAndVerbose, LessOrEveryCallOnStandardError) {
  fixtures::TempDir dir;
  const auto source = dir / "a.aif";
  hvxtest::WriteAudio(source, SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 1, 100);
  const auto loud = Hvxhost({"decode", source.string(), "-o", (dir / "a.wav").string()});
  const auto quiet = Hvxhost({"decode", "-q", source.string(), "-o", (dir / "b.wav").string()});
  EXPECT_EQ(loud.status, 0);
  EXPECT_EQ(quiet.status, 0);
  EXPECT_TRUE(Contains(loud.out, "wrote")) << loud.out;
  EXPECT_TRUE(quiet.out.empty()) << quiet.out;
  // The option -q may silence the messages but must leave the written audio the same, byte for
  // byte.
  EXPECT_EQ(fixtures::ReadFile(dir / "a.wav"), fixtures::ReadFile(dir / "b.wav"));

  // -v: each call the host makes, in order, on standard error.
  const auto verbose = Hvxhost({"decode", "-v", source.string(), "-o", (dir / "c.wav").string()});
  EXPECT_EQ(verbose.status, 0);
  // Builds the expected output from the plain run by cutting it at "a.wav" and putting the other
  // file name there. Standard output must thus be the same with -v, the calls going to standard
  // error.
  EXPECT_EQ(verbose.out, loud.out.substr(0, loud.out.find("a.wav")) + "c.wav\n");
  // The search for each step starts where the last match ended, so the steps must appear in this
  // order, while other lines may stand between them.
  size_t at = 0;
  for (const std::string& step :
       {std::string(": Init answered InitAccepted (400)\n"),
        std::string("DescribeFormat 1 answered NoMoreFormats (301)\n"),
        source.string() + ": OpenFile answered NoError (0)\n",
        source.string() + ": GetFileInfo answered NoError (0): 1 channel, 44100 Hz, Int16BE, "
                          "100 frames\n",
        source.string() + ": 100 frames from frame 0 by ImportAudio in requests of up to 65536",
        source.string() + ": CloseFile answered NoError (0), DisposePrivateData NoError (0)\n"}) {
    const size_t found = verbose.err.find(step, at);
    // Must stop the test: adding to npos would give the next search a meaningless start.
    ASSERT_NE(found, std::string::npos) << step << "\n" << verbose.err;
    at = found + step.size();
  }
}

}  // namespace
