// How often one command opens a file, counted where every look at a file's
// bytes goes through: a scan opens it once, and the plug-in reads it through
// that open, also to compare it with libsndfile and for the library page; a
// mend opens it once for its header and the plug-in, and the copy once for
// the plug-in, besides libsndfile's comparison where the build has it.
#include "tests/fixtures/aiff_builder.h"
#include "tests/fixtures/temp_files.h"
#include "tools/hvxhost/host_view/plugin_session.h"
#include "tools/hvxhost/mend/mend_file.h"
#include "tools/hvxhost/platform/readable_file.h"
#include "tools/hvxhost/report/page_details.h"
#include "tools/hvxhost/scan/scan_file.h"
#include "tools/hvxhost/verify/compare.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <utility>

namespace {

using fixtures::AiffBuilder;
using fixtures::Bytes;
using hvxhost::ReadableFile;

TEST(FileOpenings, ScanAndMendOpenAFileOnceForItsHeader) {
  fixtures::TempDir dir;
  // COMM says 8 frames, the sound data holds 4: a mend sets the count.
  const auto source = dir / "short.aif";
  fixtures::WriteFile(source, AiffBuilder()
                                  .Chunk("COMM", fixtures::CommData(1, 8, 16, 8000))
                                  .Chunk("SSND", fixtures::SsndData(Bytes(8, 1)))
                                  .Build());
  const hvxhost::Plugin plugin(DZ_PLUGIN_PATH);

  uint64_t before = ReadableFile::Openings();
  const hvxhost::ScanRecord scanned =
      hvxhost::ScanFile(plugin, hvxhost::ScanEntry{source, ""}, hvxhost::ScanOptions{});
  EXPECT_EQ(scanned.verdict, hvxhost::Verdict::Truncated) << scanned.reason;
  EXPECT_EQ(ReadableFile::Openings() - before, 1u);
  if (hvxhost::VerifyAvailable()) {
    // The comparison's reading by the plug-in goes through that open too;
    // libsndfile reads through one of its own.
    hvxhost::ScanOptions verify;
    verify.verify = true;
    before = ReadableFile::Openings();
    EXPECT_EQ(hvxhost::ScanFile(plugin, hvxhost::ScanEntry{source, ""}, verify).identical, true);
    EXPECT_EQ(ReadableFile::Openings() - before, 2u);
  }

  // The library page's details of a file, its thumbnail too, are read
  // through the scan's open.
  const auto whole = dir / "whole.aif";
  fixtures::WriteFile(whole, AiffBuilder()
                                 .Chunk("COMM", fixtures::CommData(1, 4, 16, 8000))
                                 .Chunk("SSND", fixtures::SsndData(Bytes(8, 1)))
                                 .Build());
  for (const auto& [path, verdict] :
       {std::pair{source, hvxhost::Verdict::Truncated}, {whole, hvxhost::Verdict::Imports}}) {
    nlohmann::ordered_json details;
    before = ReadableFile::Openings();
    const hvxhost::ScanRecord paged = hvxhost::ScanFile(
        plugin, hvxhost::ScanEntry{path, ""}, hvxhost::ScanOptions{},
        [&](const ReadableFile& file, const hvxhost::FileSurvey& survey,
            const hvxhost::ScanRecord& record) {
          details = hvxhost::PageDetails(plugin, path, file, survey,
                                         record.verdict == hvxhost::Verdict::Imports, true);
        });
    EXPECT_EQ(paged.verdict, verdict) << paged.reason;
    EXPECT_EQ(ReadableFile::Openings() - before, 1u) << path;
    EXPECT_EQ(details.at("chunks").size(), 2u) << details;
    // The truncated file's mend, and the whole file's peaks, come of it.
    EXPECT_EQ(details.at("mend").is_null(), verdict == hvxhost::Verdict::Imports) << details;
    EXPECT_EQ(details.contains("peaks"), verdict == hvxhost::Verdict::Imports) << details;
  }

  before = ReadableFile::Openings();
  const hvxhost::MendRecord mended =
      hvxhost::MendFile(plugin, source, dir / "mended.aif", hvxhost::MendOptions{});
  ASSERT_EQ(mended.verdict, hvxhost::MendVerdict::Mended) << mended.reason;
  // The source's survey and the plug-in's reading of it through that open,
  // the plug-in's reading of the copy, whose survey reads the stream it was
  // written to; libsndfile opens the source to see whether it reads it, then
  // to compare.
  EXPECT_EQ(ReadableFile::Openings() - before, hvxhost::VerifyAvailable() ? 4u : 2u);
}

}  // namespace
