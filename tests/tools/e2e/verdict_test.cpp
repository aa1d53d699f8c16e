// The verdicts scan and info give, one set with the same meanings: a file
// without sound data is refused for it, a truncated file is one the plug-in
// opens, and only a truncated file has a truncation line.
#include "tests/fixtures/aiff_builder.h"
#include "tests/tools/e2e/hvxhost_support.h"
#include "tests/tools/fixtures/info_block.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

namespace {

using fixtures::AiffBuilder;
using fixtures::Bytes;
using fixtures::CommData;
using fixtures::SsndData;
using hvxtest::Hvxhost;
using nlohmann::json;

TEST(Verdicts, ScanAndInfoGiveTheSameVerdictAndReason) {
  const struct {
    const char* name;
    Bytes file;
    const char* verdict;
    std::string reason;
  } cases[] = {
      {"whole.aif", fixtures::SimpleAiff(1, 16, 8000, Bytes(20, 1)), "imports", ""},
      {"cut.aif",
       AiffBuilder()
           .Chunk("COMM", CommData(1, 100, 16, 8000))
           .Chunk("SSND", SsndData(Bytes(80, 0)))
           .Build(),
       "truncated", "truncated: 40 of 100 frames present"},
      {"no-sound-data.aif", AiffBuilder().Chunk("COMM", CommData(1, 100, 16, 8000)).Build(),
       "refused", "no sound data (SSND) chunk"},
      {"empty.aif", AiffBuilder().Chunk("COMM", CommData(1, 0, 16, 8000)).Build(), "imports", ""},
      // Every frame there, refused for its compression: no truncation.
      {"ulaw.aifc", fixtures::SimpleAiff(1, 8, 8000, Bytes(10, 1), "ulaw"), "refused",
       "AIFF-C compression 'ulaw' (\xC2\xB5-law) is not supported"},
      // Cut short too, but no frame of it can be decoded.
      {"wide.aif",
       AiffBuilder()
           .Chunk("COMM", CommData(1, 100, 40, 8000))
           .Chunk("SSND", SsndData(Bytes(50, 0)))
           .Build(),
       "refused", "40-bit samples, which the plug-in does not decode (it reads 1 to 32 bits)"},
  };
  fixtures::TempDir dir;
  for (const auto& c : cases) fixtures::WriteFile(dir / c.name, c.file);

  const auto scan = Hvxhost({"scan", "--json", dir.path().string()});
  const json scanned = json::parse(scan.out);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = (dir / c.name).string();
    const json* record = nullptr;
    for (const json& file : scanned.at("files")) {
      if (file.at("path") == path) record = &file;
    }
    ASSERT_NE(record, nullptr) << scan.out;
    EXPECT_EQ(record->at("verdict"), c.verdict);
    EXPECT_EQ(record->at("reason"), c.reason);

    const auto info = Hvxhost({"info", "--json", "--no-levels", path});
    const json file = json::parse(info.out).at("files").at(0);
    EXPECT_EQ(file.at("verdict"), c.verdict);
    EXPECT_EQ(file.at("reason"), c.reason);
    EXPECT_EQ(file.at("truncated"), std::string(c.verdict) == "truncated");

    const auto text = Hvxhost({"info", "--no-levels", path});
    EXPECT_EQ(fixtures::InfoBlock(text.out, path).find("truncated:") != std::string::npos,
              std::string(c.verdict) == "truncated")
        << text.out;
  }
}

}  // namespace
