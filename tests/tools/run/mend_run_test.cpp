// hvxhost mend as a program of its own on each platform (on Windows under
// Wine, where there is no libsndfile): the mends are done all the same, each
// copy imported through the plug-in, and a build without libsndfile says that
// it did not compare the copy with it.
#include "tests/fixtures/aiff_builder.h"
#include "tests/fixtures/temp_files.h"
#include "tests/tools/run/run_process.h"
#include "tools/hvxhost/host_view/audio_stream.h"
#include "tools/hvxhost/host_view/plugin_session.h"
#include "tools/hvxhost/file/stored_formats.h"
#include "tools/hvxhost/verify/compare.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

namespace {

namespace fs = std::filesystem;
using fixtures::AiffBuilder;
using fixtures::Bytes;

// Loads the plug-in in this process and gathers what it delivers block by block, so a copy is
// judged by the samples an import yields. Channel 0 alone is kept, which is the whole sound only
// for a mono file, and of each block just the first `count` values.
std::vector<float> PluginSamples(const fs::path& path) {
  const hvxhost::Plugin plugin(DZ_PLUGIN_PATH);
  hvxhost::ImportedFile file(plugin, path);
  const hvxhost::FileInfo info = file.GetFileInfo();
  std::vector<float> samples;
  hvxhost::ReadAudio(file, hvxhost::WholeFile(info),
                     [&](const hvxhost::ChannelBuffers& buffers, uint32_t count) {
                       samples.insert(samples.end(), buffers.channel(0).begin(),
                                      buffers.channel(0).begin() + count);
                     });
  return samples;
}

TEST(MendRun, EveryMendIsDoneAndEachCopyImported) {
  fixtures::TempDir dir;
  fs::create_directory(dir / "in");
  const Bytes little = {1, 0, 2, 0, 0xFF, 0x7F, 0x00, 0x80};  // 1, 2, 32767, -32768
  fixtures::WriteFile(dir / "in" / "sowt.aifc",
                      AiffBuilder("AIFC")
                          .Chunk("COMM", fixtures::CommData(1, 4, 16, 44100, "sowt", ""))
                          .Chunk("SSND", fixtures::SsndData(little))
                          .Build());
  // Both signs at their loudest (0x00, 0x80) and at zero (0x7F, 0xFF), and one code between. Five
  // one-byte samples give an SSND chunk of odd length, 8 + 5 = 13 bytes, where IFF asks for a pad
  // byte; it must not come out as a sixth sample.
  const Bytes ulaw = {0x00, 0x7F, 0x80, 0xFF, 0x42};
  fixtures::WriteFile(dir / "in" / "ulaw.aifc",
                      AiffBuilder("AIFC")
                          .Chunk("COMM", fixtures::CommData(1, 5, 8, 8000, "ulaw", ""))
                          .Chunk("SSND", fixtures::SsndData(ulaw))
                          .Build());

  const auto run =
      hvxtest::RunHvxhost({"mend", "--json", (dir / "in").string(), "-o", (dir / "out").string()});
  // Stops here on failure, since parsing output that is not JSON would throw and hide what the
  // program printed.
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  const nlohmann::json document = nlohmann::json::parse(run.out);
  ASSERT_EQ(document.at("files").size(), 2u);
  for (const auto& file : document.at("files")) {
    EXPECT_EQ(file.at("verdict"), "mended") << file.dump();
    const std::string reason = file.at("reason").get<std::string>();
    // Asked of the test's own build, so the test and hvxhost must both have libsndfile or both
    // lack it.
    EXPECT_NE(reason.find(hvxhost::VerifyAvailable() ? "checked against libsndfile"
                                                     : "not compared with libsndfile"),
              std::string::npos)
        << reason;
  }
  // Equality is exact, as a 16-bit value over 32768 fits a float without rounding. Bytes left
  // unturned would show: 01 00 read big-endian is 256, not 1.
  EXPECT_EQ(PluginSamples(dir / "out" / "sowt.aifc"),
            (std::vector<float>{1 / 32768.0f, 2 / 32768.0f, 32767 / 32768.0f, -1.0f}));
  std::vector<float> expected;
  for (const uint8_t byte : ulaw) expected.push_back(hvxhost::MuLawToLinear(byte) / 32768.0f);
  EXPECT_EQ(PluginSamples(dir / "out" / "ulaw.aifc"), expected);
}

}  // namespace
