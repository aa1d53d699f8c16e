// Every fixture read through the built plug-in, compared bit for bit with
// libsndfile's reading of it, over the request patterns a host uses.
#include "host/result.h"
#include "tests/e2e/fixture_set.h"
#include "tests/e2e/plugin_test.h"
#include "driver/channels.h"
#include "driver/requests.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>
#include <vector>

namespace {

using driver::ChannelBuffers;
using e2e::FixtureEntry;
using e2e::Reference;

// A fixture opened and its file information read, disposed of at the end.
class OpenedFixture {
 public:
  // A failed opening is reported at once, but the result of the information call is only stored,
  // because unreadable fixtures and channels offered one at a time rightly answer something other
  // than 0.
  OpenedFixture(const e2e::Plugin& plugin, const FixtureEntry& entry, int32_t channelIndex = 0)
      : plugin_(plugin),
        opened_(driver::Open(plugin.Entry(), fixtures::HostPath(entry.File()))),
        info_(driver::GetFileInfo(plugin.Entry(), opened_.privateData, channelIndex)) {
    EXPECT_EQ(opened_.result, 0) << entry.File();
  }
  // Runs also when a failed ASSERT leaves the test body early, so the file is disposed of on every
  // path.
  ~OpenedFixture() { driver::Dispose(plugin_.Entry(), opened_.fileRef, opened_.privateData); }
  // A copy would dispose of the same file a second time.
  OpenedFixture(const OpenedFixture&) = delete;
  OpenedFixture& operator=(const OpenedFixture&) = delete;

  void* privateData() const { return opened_.privateData; }
  int32_t result() const { return info_.result; }
  uint32_t channels() const { return info_.request.channels(); }
  float rate() const { return info_.request.sampleRate(); }
  uint32_t sampleType() const { return info_.request.sampleType(); }
  int64_t frames() const { return info_.request.frames(); }

 private:
  const e2e::Plugin& plugin_;
  // Must stay declared before info_: members are initialised in this order, and the information
  // call needs the private data that the opening produced.
  driver::OpenedFile opened_;
  driver::FileInfoCall info_;
};

// Buffer b holds, from element 0, frames `first` on of stored channel
// source(b) as libsndfile reads them (zeros past the end), and nothing was
// written after the frames asked for.
testing::AssertionResult Matches(const ChannelBuffers& buffers, const Reference& reference,
                                 int64_t first, const std::function<uint32_t(uint32_t)>& source) {
  // Frames are counted from `first`: with first 100, element 3 is compared with frame 103 of the
  // reference. Comparing bit patterns instead of floats tells 0 from -0 and lets equal NaNs match.
  for (uint32_t b = 0; b < buffers.channels(); ++b) {
    for (uint32_t i = 0; i < buffers.frames(); ++i) {
      const uint32_t expected = reference.Bits(first + i, source(b));
      if (buffers.BitsAt(b, i) != expected) {
        char bits[48];
        std::snprintf(bits, sizeof bits, "bits %08x, libsndfile %08x", buffers.BitsAt(b, i),
                      expected);
        return testing::AssertionFailure()
               << "buffer " << b << " frame " << first + i << ": " << bits;
      }
    }
  }
  if (!buffers.GuardsIntact())
    return testing::AssertionFailure() << "written past the frames asked for";
  return testing::AssertionSuccess();
}

// The channel mapping for files delivered whole, where buffer b holds stored channel b.
uint32_t Same(uint32_t b) { return b; }

// Holds the fixture list and the open, request and compare steps that the tests share. A fatal
// assertion in a helper returns from that helper only, so after a failed range the test goes on
// with its next request.
class DifferentialImport : public e2e::PluginTest {
 protected:
  void SetUp() override {
    PluginTest::SetUp();
    entries_ = e2e::FixtureEntries();
    // Without this, an empty list would let every loop over the fixtures pass with nothing
    // compared. A fatal failure here also keeps the test body from running.
    ASSERT_FALSE(entries_.empty())
        << "no fixtures in " << e2e::FixtureDir() << " (run make_fixtures, or set DZ_FIXTURE_DIR)";
  }

  // Runs `check` for every readable fixture, opened, with its reference.
  void ForEachReadable(
      const std::function<void(const FixtureEntry&, const Reference&, OpenedFixture&)>& check,
      int64_t maxFrames = INT64_MAX) {
    for (const FixtureEntry& entry : entries_) {
      if (!entry.Readable() || entry.frames > maxFrames) continue;
      SCOPED_TRACE(entry.name);
      const Reference reference(entry);
      // The reference and the manifest must agree on the length first, since the tests derive
      // their ranges from entry.frames. A failure here ends the loop over the remaining fixtures,
      // while one inside `check` ends only that call.
      ASSERT_EQ(reference.Frames(), static_cast<size_t>(entry.frames));
      OpenedFixture file(plugin_, entry);
      ASSERT_EQ(file.result(), 0);
      check(entry, reference, file);
    }
  }

  // Reads `count` frames from `start` (negative: continue at `expectedFirst`)
  // and compares them.
  void ExpectRange(const FixtureEntry& entry, const Reference& reference, OpenedFixture& file,
                   int64_t start, uint32_t count, int64_t expectedFirst) {
    ChannelBuffers buffers(entry.OutputChannels(), count);
    ASSERT_EQ(driver::ImportFrames(plugin_.Entry(), file.privateData(), start, buffers), 0)
        << "start " << start << " count " << count;
    // A start of -1 names no frame, so the comparison relies on the position the caller worked
    // out.
    ASSERT_TRUE(Matches(buffers, reference, expectedFirst, Same))
        << "start " << start << " count " << count;
  }

  std::vector<FixtureEntry> entries_;
};

TEST_F(DifferentialImport, FileInformationMatchesTheManifest) {
  for (const FixtureEntry& entry : entries_) {
    SCOPED_TRACE(entry.name);
    OpenedFixture file(plugin_, entry);
    // For an unreadable fixture the manifest holds the failure expected, so this covers both
    // kinds.
    ASSERT_EQ(file.result(), entry.result);
    if (!entry.Readable()) {
      // A file whose information could not be read delivers nothing.
      ChannelBuffers buffers(2, 10);
      EXPECT_EQ(driver::ImportFrames(plugin_.Entry(), file.privateData(), 0, buffers),
                ToInt(Result::AudioRequestRejected));
      EXPECT_EQ(driver::ReadSequentialFrames(plugin_.Entry(), file.privateData(), buffers),
                ToInt(Result::AudioRequestRejected));
      EXPECT_TRUE(buffers.Untouched());
      continue;
    }
    EXPECT_EQ(file.channels(), entry.OutputChannels());
    // Compared as bits, so the rate must be exact with no tolerance.
    EXPECT_EQ(driver::Bits(file.rate()), driver::Bits(entry.rate));
    EXPECT_EQ(file.sampleType(), entry.sampleType);
    EXPECT_EQ(file.frames(), entry.frames);
  }
}

TEST_F(DifferentialImport, WholeFileAtOnce) {
  ForEachReadable([&](const FixtureEntry& entry, const Reference& reference, OpenedFixture& file) {
    ExpectRange(entry, reference, file, 0, static_cast<uint32_t>(entry.frames), 0);
  });
}

TEST_F(DifferentialImport, OneFrameAtATimeAlternatingExplicitAndContinuingStarts) {
  ForEachReadable(
      [&](const FixtureEntry& entry, const Reference& reference, OpenedFixture& file) {
        for (int64_t f = 0; f < entry.frames; ++f) {
          // Even frames are asked for by number and odd ones with -1, so frame 1 arrives only if
          // reading frame 0 moved the position on by exactly one. One request per frame is why
          // longer fixtures are left out.
          ExpectRange(entry, reference, file, f % 2 == 0 ? f : -1, 1, f);
        }
      },
      2000);
}

TEST_F(DifferentialImport, SizesStraddlingBlockBoundaries) {
  ForEachReadable([&](const FixtureEntry& entry, const Reference& reference, OpenedFixture& file) {
    const uint32_t block = entry.BlockFrames();
    // Explicit ranges around the first seams, then the file in pieces that
    // each end one frame off a block boundary.
    for (int64_t seam = block; seam < entry.frames && seam <= 3 * int64_t{block}; seam += block) {
      ExpectRange(entry, reference, file, seam - 1, 2, seam - 1);
      ExpectRange(entry, reference, file, seam - 192, 500, seam - 192);
    }
    int64_t next = 0;
    // The explicit start puts the position at a known place again after the seam reads; the pieces
    // below all continue from it. With a block of 1000 this one ends at 999 and the next at 2001.
    ExpectRange(entry, reference, file, 0, block - 1, 0);
    next = block - 1;
    for (uint32_t count : {block + 2, block, block - 1, 2 * block + 1, 3u}) {
      if (next >= entry.frames) break;
      ExpectRange(entry, reference, file, -1, count, next);
      // The position stops at the end of the file, so a piece that runs over it must not carry
      // `next` further.
      next = std::min<int64_t>(next + count, entry.frames);
    }
  });
}

TEST_F(DifferentialImport, RandomRangesWithAFixedSeed) {
  // One generator serves all fixtures, so the ranges a fixture gets depend on those before it. The
  // seed makes a run repeatable, though another standard library may draw other ranges from it.
  std::mt19937 random(20261222);
  ForEachReadable([&](const FixtureEntry& entry, const Reference& reference, OpenedFixture& file) {
    // Both bounds are included: a start equal to the frame count is valid and yields zeros, and a
    // count of 0 is tried as well.
    std::uniform_int_distribution<int64_t> start(0, entry.frames);
    std::uniform_int_distribution<uint32_t> count(0, 3 * entry.BlockFrames());
    for (int i = 0; i < 25; ++i) {
      const int64_t s = start(random);
      ExpectRange(entry, reference, file, s, count(random), s);
    }
  });
}

TEST_F(DifferentialImport, NegativeStartsContinueFromTheFirstFrameOnAndPastTheEnd) {
  ForEachReadable([&](const FixtureEntry& entry, const Reference& reference, OpenedFixture& file) {
    // Chosen so that the ends of the pieces drift against the blocks: a block of 1000 gives pieces
    // of 350, ending at 350, 700, 1050 and so on.
    const uint32_t piece = entry.BlockFrames() / 3 + 17;
    int64_t next = 0;
    // The equality matters when the length is a multiple of the piece: 700 frames read in pieces
    // of 350 get a third request that starts exactly at the end.
    while (next <= entry.frames) {
      ExpectRange(entry, reference, file, -1, piece, next);  // zeros after the end
      next += piece;
    }
    // Past the end the position stays at the end.
    ExpectRange(entry, reference, file, -1, 5, entry.frames);
  });
}

TEST_F(DifferentialImport, SequentialReadsAfterAReset) {
  ForEachReadable([&](const FixtureEntry& entry, const Reference& reference, OpenedFixture& file) {
    // Moves the import position away from the start, so the sequential reads below must begin at
    // frame 0 regardless of it.
    ExpectRange(entry, reference, file, entry.frames / 2, 100, entry.frames / 2);
    ChannelBuffers none(0, 0);
    driver::ImportAudioRequest reset(0, 0, none.pointers(), file.privateData());
    ASSERT_EQ(driver::ResetSequentialAudio(plugin_.Entry(), reset), 0);
    const uint32_t piece = entry.BlockFrames() + 1000;
    // Goes on for two reads beyond the end. With 2500 frames and pieces of 2000 the reads count
    // from 0, 2000, 4000 and 6000, and the last two are compared from frame 2500, all zeros.
    for (int64_t next = 0; next < entry.frames + 2 * int64_t{piece}; next += piece) {
      ChannelBuffers buffers(entry.OutputChannels(), piece);
      ASSERT_EQ(driver::ReadSequentialFrames(plugin_.Entry(), file.privateData(), buffers), 0)
          << next;
      // Once the end is reached every read delivers zeros from there.
      ASSERT_TRUE(Matches(buffers, reference, std::min(next, entry.frames), Same)) << next;
    }
  });
}

TEST_F(DifferentialImport, TheEndOfTheFile) {
  ForEachReadable([&](const FixtureEntry& entry, const Reference& reference, OpenedFixture& file) {
    const int64_t end = entry.frames;
    // Ten stored frames followed by 40 zeros; a file shorter than ten frames is read from its
    // start.
    ExpectRange(entry, reference, file, std::max<int64_t>(end - 10, 0), 50,
                std::max<int64_t>(end - 10, 0));
    ExpectRange(entry, reference, file, end, 20, end);

    // Starting at the end is accepted, one frame later is refused. ExpectRange demands success, so
    // this request is made directly.
    ChannelBuffers past(entry.OutputChannels(), 20);
    EXPECT_EQ(driver::ImportFrames(plugin_.Entry(), file.privateData(), end + 1, past),
              ToInt(Result::AudioRequestRejected));
    EXPECT_TRUE(past.Untouched());
    // The rejected request left the position at the end.
    ExpectRange(entry, reference, file, -1, 3, end);
  });
}

// A file service that ends every read early, after 5 bytes, less than most
// frames and splitting samples: the reads are continued, and every piece and
// the whole file still arrive as libsndfile reads them.
TEST_F(DifferentialImport, ReadsCutShortEverywhereAreContinued) {
  ForEachReadable([&](const FixtureEntry& entry, const Reference& reference, OpenedFixture& file) {
    // Set only now, after the file was opened and described without faults; it holds from the
    // first read on, without limit.
    hostsim_fault_short_run(HOSTSIM_OP_READ, 1, 0, 5);
    ExpectRange(entry, reference, file, 0, static_cast<uint32_t>(entry.frames), 0);
    // A piece straddling a block boundary, the frame after it, and the end.
    const uint32_t block = entry.BlockFrames();
    const int64_t middle = std::min<int64_t>(block / 2, entry.frames);
    ExpectRange(entry, reference, file, middle, block, middle);
    // Continues where the last piece stopped: with a block of 1000 that is frame 1500, or 1200 in
    // a file of 1200 frames.
    ExpectRange(entry, reference, file, -1, 1, std::min<int64_t>(middle + block, entry.frames));
    const int64_t nearEnd = std::max<int64_t>(entry.frames - 3, 0);
    ExpectRange(entry, reference, file, nearEnd, 7, nearEnd);
    // Needed before the next fixture is opened. It is reached even after a failed range, because
    // ExpectRange returns only from itself.
    hostsim_fault_reset();
  });
}

TEST_F(DifferentialImport, EachStoredChannelAloneWhenTheHostAsksForOneAtATime) {
  hostsim_set_multiple_sequences(1);
  for (const FixtureEntry& entry : entries_) {
    // ForEachReadable does not fit here, since it insists on result 0 while these files answer
    // that more channels follow or that this is the last.
    if (!entry.Readable() || entry.channels <= 2) continue;
    SCOPED_TRACE(entry.name);
    const Reference reference(entry);
    for (uint32_t index = 0; index < entry.channels; ++index) {
      // Each channel gets a newly opened file, so its samples cannot depend on a channel described
      // earlier.
      OpenedFixture file(plugin_, entry, static_cast<int32_t>(index));
      const Result expected =
          index + 1 == entry.channels ? Result::LastChannel : Result::MoreChannelsFollow;
      ASSERT_EQ(file.result(), ToInt(expected)) << "channel " << index;
      ASSERT_EQ(file.channels(), 1u);
      ChannelBuffers buffers(1, static_cast<uint32_t>(entry.frames));
      ASSERT_EQ(driver::ImportFrames(plugin_.Entry(), file.privateData(), 0, buffers), 0);
      // The single buffer is number 0 whichever channel was asked for, so the mapping ignores its
      // argument.
      ASSERT_TRUE(Matches(buffers, reference, 0, [index](uint32_t) { return index; }))
          << "channel " << index;
    }
  }
}

}  // namespace
