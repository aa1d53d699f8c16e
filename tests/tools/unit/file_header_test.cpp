/*
 * Checks what is read from the header of an AIFF or AIFF-C file: channels, rate, the frames
 * announced and the frames really present, the compression name, and the plain reason given when a
 * file can't be used. Most cases build a file in memory, pass it through a helper that writes it
 * to disk, and compare the header that comes back. Smaller tests at the end cover the escaping of
 * text for display and the cutting of a frame range to a file's length.
 */
#include "tools/hvxhost/file/file_header.h"

#include "aiff/big_endian.h"
#include "tests/fixtures/aiff_builder.h"
#include "tests/fixtures/temp_files.h"
#include "tools/hvxhost/host_view/frame_range.h"
#include "tools/hvxhost/cli/errors.h"
#include "tools/hvxhost/text/path_text.h"

#include <gtest/gtest.h>

namespace {

using hvxhost::FileHeader;
using hvxhost::ReadFileHeader;

// ReadFileHeader takes a path, so the bytes are written to a file in a directory of its own for
// each call; the header is returned by value.
FileHeader HeaderOf(const fixtures::Bytes& bytes) {
  fixtures::TempDir dir;
  fixtures::WriteFile(dir / "f.aif", bytes);
  return ReadFileHeader(dir / "f.aif");
}

TEST(FileHeader, TheFramesTheSoundDataHolds) {
  const fixtures::Bytes samples(3 * 2 * 100, 0x11);  // 100 frames of 3 channels, 16 bits
  struct Case {
    size_t cut;  // bytes taken off the end
    uint64_t present;
  };
  // A frame is 3 channels of 2 bytes, 6 bytes in all, and only whole frames count. One byte off
  // leaves 599, which is 99 frames, as do 6 bytes off; 7 leave 593, which is 98.
  for (const Case& c : {Case{0, 100}, Case{1, 99}, Case{6, 99}, Case{7, 98}, Case{600, 0}}) {
    auto bytes = fixtures::SimpleAiff(3, 16, 44100, samples);
    // Cutting the built file leaves its COMM and SSND headers as they were, so the announced count
    // stays 100 while the data shrinks.
    bytes.resize(bytes.size() - c.cut);
    const FileHeader header = HeaderOf(bytes);
    EXPECT_TRUE(header.problem.empty()) << header.problem;
    EXPECT_EQ(header.channels, 3);
    EXPECT_EQ(header.frames, 100u);
    EXPECT_EQ(header.framesPresent, c.present) << c.cut;
    EXPECT_EQ(header.truncated(), c.present < 100) << c.cut;
  }
  // An SSND chunk shorter than the frames, other chunks after it.
  const auto shortData = fixtures::AiffBuilder()
                             .Chunk("COMM", fixtures::CommData(1, 50, 8, 8000))
                             .Chunk("SSND", fixtures::SsndData(fixtures::Bytes(20, 1)))
                             .Chunk("ANNO", fixtures::Bytes(100, 'x'))
                             .Build();
  // One channel of 8 bits makes a frame one byte, so 20 bytes are 20 frames. The 100 bytes of ANNO
  // after them must not be counted as sound.
  EXPECT_EQ(HeaderOf(shortData).TruncationText(), "truncated: 20 of 50 frames present");
}

// The packed formats' COMM counts packets; a header's frames are theirs,
// and its rate is read though the plug-in refuses the file.
TEST(FileHeader, APackedFormatsCountIsOfPackets) {
  struct Case {
    const char* type;
    int16_t channels;
    uint32_t stored;  // numSampleFrames
    size_t soundBytes;
    uint64_t frames;
  };
  // The frames are the stored count times the frames of a packet: 35 packets of 64 are 2240 for
  // ima4. The second GSM row is the exception: 800 packets would need 26400 bytes and only 165 are
  // there, enough for 5 packets or 800 frames, so the stored number is taken as frames already.
  for (const Case& c : {
           Case{"ima4", 1, 35, 35 * 34, 2240},      // as Apple's writers store it
           Case{"ima4", 2, 16, 2 * 32 * 34, 1024},  // libsndfile's stereo: half the packets
           Case{"MAC3", 2, 10, 10 * 2 * 2, 60},     // 6 frames in 2 bytes of each channel
           Case{"MAC6", 1, 10, 10, 60},             // 6 frames in a byte
           Case{"GSM ", 1, 5, 5 * 33, 800},         // 160 frames in 33 bytes
           Case{"GSM ", 1, 800, 5 * 33, 800},       // as libsndfile stores it: frames
           Case{"Qclp", 1, 3, 3 * 35, 480},         // 160 frames in a packet of any size
           Case{"QDM2", 1, 7, 7 * 100, 0},          // as many as its 'wave' chunk says: not known
           Case{"ulaw", 1, 100, 100, 100},          // a frame each
       }) {
    // Names the failing row; the stored count is needed beside the type, as several types appear
    // twice.
    SCOPED_TRACE(std::string(c.type) + " " + std::to_string(c.stored));
    const FileHeader header =
        HeaderOf(fixtures::AiffBuilder("AIFC")
                     .Chunk("COMM", fixtures::CommData(c.channels, c.stored, 16, 8000, c.type, ""))
                     .Chunk("SSND", fixtures::SsndData(fixtures::Bytes(c.soundBytes, 0)))
                     .Build());
    EXPECT_EQ(header.frames, c.frames);
    // A count that can't be worked out is given as 0 frames and marked as not known, while the
    // stored number is still kept.
    EXPECT_EQ(header.count.known(), c.frames != 0);
    EXPECT_EQ(header.count.stored, c.stored);
    EXPECT_EQ(header.sampleRate, 8000.0);
  }
}

TEST(FileHeader, PlainReasons) {
  struct Case {
    const char* name;
    fixtures::Bytes bytes;
    std::string problem;
  };
  // A RIFF header stores its size little-endian, here 4 for the form type that follows, which the
  // message is expected to name.
  const auto riff = [](const char* form) {
    fixtures::Bytes bytes = {'R', 'I', 'F', 'F', 4, 0, 0, 0};
    fixtures::AppendId(bytes, form);
    return bytes;
  };
  // An empty problem means the file is accepted, as in the last two rows. The "short comm" row
  // claims 14 bytes for a chunk that needs at least 18; the data written after it must not make up
  // for that.
  const Case cases[] = {
      {"empty", {}, "empty file"},
      {"wav", riff("WAVE"), "not an AIFF file (RIFF/WAVE)"},
      {"flac", {'f', 'L', 'a', 'C', 0, 0, 0, 34}, "not an AIFF file (FLAC)"},
      {"form", fixtures::AiffBuilder("8SVX").Build(), "not an AIFF file (FORM/8SVX)"},
      {"short", {'F', 'O'}, "not an AIFF file (it begins with '?')"},
      {"no comm", fixtures::AiffBuilder().Chunk("SSND", fixtures::SsndData({1, 2})).Build(),
       "no COMM chunk"},
      {"no channels",
       fixtures::AiffBuilder().Chunk("COMM", fixtures::CommData(0, 9, 16, 8000)).Build(),
       "COMM says 0 channels"},
      {"short comm",
       fixtures::AiffBuilder().RawChunk("COMM", 14, fixtures::CommData(1, 9, 16, 8000)).Build(),
       "COMM chunk too short (14 bytes)"},
      {"ulaw", fixtures::SimpleAiff(1, 8, 8000, {1}, "ulaw"),
       "AIFF-C compression 'ulaw' (\xC2\xB5-law) is not supported"},
      {"unknown", fixtures::SimpleAiff(1, 8, 8000, {1}, "zzzz"),
       "AIFF-C compression 'zzzz' (unknown type) is not supported"},
      {"fl32", fixtures::SimpleAiff(1, 32, 8000, {0, 0, 0, 0}, "fl32"), ""},
      {"NONE", fixtures::SimpleAiff(1, 8, 8000, {1}, "NONE"), ""},
  };
  for (const Case& c : cases) EXPECT_EQ(HeaderOf(c.bytes).problem, c.problem) << c.name;

  fixtures::TempDir dir;
  EXPECT_EQ(ReadFileHeader(dir.path()).problem, "is a directory");
  EXPECT_EQ(ReadFileHeader(dir / "none.aif").problem, "no such file");
}

TEST(FileHeader, CommChunksAreReadAsThePluginReadsThem) {
  // "fl32" fixes its own width whatever the size field says; a COMM chunk
  // larger than any real one, or cut off by the end of the file, is refused.
  auto large = fixtures::CommData(1, 1, 8, 8000, "NONE");
  // The data is really 70000 bytes long, so the refusal comes from the size alone and not from the
  // end of the file.
  large.resize(70000);
  struct Case {
    const char* name;
    fixtures::Bytes bytes;
    std::string problem;
  };
  const Case cases[] = {
      {"fl32 of 0 bits", fixtures::SimpleAiff(1, 0, 8000, {0, 0, 0, 0}, "fl32"), ""},
      {"large", fixtures::AiffBuilder("AIFC").Chunk("COMM", large).Build(),
       "COMM chunk larger than any real one (70000 bytes)"},
      {"cut",
       fixtures::AiffBuilder("AIFC")
           .RawChunk("COMM", 24, fixtures::CommData(1, 1, 8, 8000))
           .Build(),
       "COMM chunk cut short by the end of the file"},
  };
  for (const Case& c : cases) EXPECT_EQ(HeaderOf(c.bytes).problem, c.problem) << c.name;
  // The one frame is 4 bytes, 32 bits as "fl32" fixes it; a width taken from the stored 0 bits
  // could give no frame size at all.
  EXPECT_EQ(HeaderOf(cases[0].bytes).framesPresent, 1u);
}

TEST(FileHeader, TheCompressionNameAsTheChunkStoresIt) {
  // The whole chunk is 18 bytes of common fields, 4 of type, a length byte, 14 characters and a
  // pad byte: 38. Only the claimed size varies, the data stays whole. At 26 there is room for the
  // length byte and 3 characters, so "not" is expected although the length byte says 14; at 22 the
  // name is absent.
  const auto named = [](uint32_t ckSize) {
    return fixtures::AiffBuilder("AIFC")
        .RawChunk("COMM", ckSize, fixtures::CommData(1, 0, 8, 8000, "NONE", "not compressed"))
        .Build();
  };
  struct Case {
    const char* name;
    fixtures::Bytes bytes;
    std::string stored;
  };
  const Case cases[] = {
      {"whole", named(38), "not compressed"},
      {"cut by its chunk", named(26), "not"},
      {"no name", named(22), ""},
      {"unnamed",
       fixtures::AiffBuilder("AIFC")
           .Chunk("COMM", fixtures::CommData(1, 0, 8, 8000, "NONE"))
           .Build(),
       ""},
      {"AIFF", fixtures::SimpleAiff(1, 8, 8000, {1}), ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HeaderOf(c.bytes).storedCompressionName, c.stored) << c.name;
  }
}

TEST(FileHeader, EveryCompressionTypeIsNamed) {
  struct Case {
    uint32_t code;
    const char* described;
  };
  // The last code is no known type and must still get a description, with its four characters
  // shown.
  const Case cases[] = {
      {aiff::FourCC("sowt"), "'sowt' (little-endian PCM)"},
      {aiff::FourCC("DWVW"), "'DWVW' (delta width variable word)"},
      {aiff::FourCC("G722"), "'G722' (G.722 ADPCM)"},
      {aiff::FourCC("zzzz"), "'zzzz' (unknown type)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(hvxhost::DescribeCompression(c.code), c.described);
  }
}

TEST(FileHeader, AChunkWalkThatNeverEndsIsBounded) {
  // Thousands of empty chunks before any COMM: the walk gives up, it does not hang.
  fixtures::AiffBuilder builder;
  // The COMM chunk added after these is valid, so the answer "no COMM chunk" shows that the walk
  // stopped before reaching it.
  for (int i = 0; i < 200000; ++i) builder.Chunk("JUNK", {});
  EXPECT_EQ(HeaderOf(builder.Chunk("COMM", fixtures::CommData(1, 1, 8, 8000)).Build()).problem,
            "no COMM chunk");
}

TEST(Printable, InvalidUtf8AndControlsAreEscaped) {
  EXPECT_EQ(hvxhost::Printable("plain \xC3\xBC \xE4\xB8\xAD"), "plain \xC3\xBC \xE4\xB8\xAD");
  // The literal is split after \xFF because the b that follows is a hex digit and would be read as
  // part of the escape.
  EXPECT_EQ(hvxhost::Printable("a\xFF"
                               "b\n\x7F"),
            "a\\xFFb\\x0A\\x7F");
  // Overlong, surrogate and cut sequences.
  EXPECT_EQ(hvxhost::Printable("\xC0\xAF \xED\xA0\x80 \xE4\xB8"),
            "\\xC0\\xAF \\xED\\xA0\\x80 \\xE4\\xB8");
}

// The arguments after the name are the file's frames, the start, the count if one is given, and
// whether a range past the end is an error instead of being cut. From 90 of 100 frames, 20 are cut
// to 10, and with the last argument true 11 are refused while 10 just fit.
TEST(FrameRange, CutAtTheEndOrRefused) {
  using hvxhost::ResolveRange;
  const auto whole = ResolveRange("f", 100, 0, std::nullopt, false);
  EXPECT_EQ(whole.frames, 100u);
  EXPECT_FALSE(whole.cut);
  const auto cut = ResolveRange("f", 100, 90, 20, false);
  EXPECT_EQ(cut.frames, 10u);
  EXPECT_TRUE(cut.cut);
  EXPECT_EQ(ResolveRange("f", 100, 90, 10, true).frames, 10u);
  EXPECT_THROW(ResolveRange("f", 100, 90, 11, true), hvxhost::Failure);
  // A start at or past the end is refused even where cutting is allowed, and even for a count of
  // 0. An empty file read from 0 is the exception.
  EXPECT_THROW(ResolveRange("f", 100, 100, std::nullopt, false), hvxhost::Failure);
  EXPECT_THROW(ResolveRange("f", 100, 101, 0, false), hvxhost::Failure);
  EXPECT_EQ(ResolveRange("f", 0, 0, std::nullopt, true).frames, 0u);  // an empty file
}

}  // namespace
