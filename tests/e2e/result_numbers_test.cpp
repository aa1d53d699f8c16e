// Every Result the host can be handed, by the number it sees (the 32-bit
// pattern) and the name it is printed under, each provoked through the built
// plug-in where a call can provoke it. The numbers are written out here, not
// taken from the enum, so that renumbering a value fails.
#include "driver/session.h"
#include "host/result.h"
#include "tests/e2e/plugin_test.h"
#include "tests/fixtures/aiff_builder.h"
#include "tests/fixtures/temp_files.h"

#include <cstring>
#include <functional>
#include <map>
#include <string>

namespace {

using driver::Session;
using fixtures::Bytes;

// The helpers are public because the rows' lambdas receive a ResultNumbers&. A test class derived
// from the fixture can't reach protected members through a reference to its base.
class ResultNumbers : public e2e::PluginTest {
 public:
  XImportEntryFn entry() const { return plugin_.Entry(); }
  // Takes the raw number, so that selectors can be sent by number, without an enum name.
  int32_t Call(uint32_t selector) const { return plugin_.Call(selector); }
  std::u16string Write(const std::string& name, const Bytes& bytes) {
    fixtures::WriteFile(dir_ / name, bytes);
    return (dir_ / name).u16string();
  }
  std::u16string Missing() const { return (dir_ / "missing.aif").u16string(); }
  // Two bytes per sample: 8 stereo frames make 32 bytes. The file name is fixed, so each call
  // replaces the file of the one before.
  std::u16string Pcm16(uint32_t frames, int16_t channels = 2) {
    const Bytes samples(frames * 2u * static_cast<uint32_t>(channels), 0x21);
    return Write("pcm16.aif", fixtures::SimpleAiff(channels, 16, 44100.0, samples));
  }
  // GetFileInfo, then one ImportAudio of `count` frames from `start`.
  int32_t ImportFrom(const std::u16string& path, int64_t start, uint32_t count) {
    // File information has to run before the import, as it supplies the channel count. The checks
    // are EXPECT because ASSERT can't be used in a function that returns a value.
    Session session(plugin_.Entry());
    EXPECT_EQ(session.Open(path), 0);
    const driver::FileInfo info = session.GetFileInfo();
    EXPECT_EQ(info.result, 0);
    driver::Channels out;
    return session.Import(start, count, info.channels, out);
  }
  // Turns multiple sequences on and describes one channel of a three-channel file: index 0 answers
  // that more follow, index 2 that it was the last. The setting stays on afterwards, and the loop
  // over the rows switches it off again.
  int32_t ChannelInfo(int32_t index) {
    hostsim_set_multiple_sequences(1);
    Session session(plugin_.Entry());
    EXPECT_EQ(session.Open(Pcm16(4, 3)), 0);
    return session.GetFileInfo(index).result;
  }
  int32_t Trim(const std::u16string& source, const std::u16string& destination) {
    return driver::Trim(plugin_.Entry(), source, destination, 0, 1);
  }
  std::u16string Destination(const std::string& name) const { return (dir_ / name).u16string(); }

 private:
  fixtures::TempDir dir_;
};

struct Row {
  // Unsigned, so that a negative result can be written as the pattern the host sees, such as
  // 0xFFFFFFFF for -1.
  uint32_t seen;  // what the host receives
  const char* name;
  std::function<int32_t(ResultNumbers&)> provoke;  // null: only an allocation failure gives it
};

TEST_F(ResultNumbers, EveryResultByTheNumberAndNameTheHostSees) {
  const Row rows[] = {
      {0, "NoError",
       [](ResultNumbers& t) {
         driver::FormatRequest format;
         return driver::DescribeFormat(t.entry(), 0, format);
       }},
      {1, "AudioRequestRejected",
       [](ResultNumbers& t) {
         driver::ImportAudioRequest request(0, 1, nullptr, nullptr);
         return driver::ImportAudio(t.entry(), request);
       }},
      {2, "FileUnreadable", [](ResultNumbers& t) { return Session(t.entry()).Open(t.Missing()); }},
      {3, "UnsupportedSelector", [](ResultNumbers& t) { return t.Call(45u); }},
      {4, "OutOfMemory", nullptr},
      {18, "MoreChannelsFollow", [](ResultNumbers& t) { return t.ChannelInfo(0); }},
      {19, "LastChannel", [](ResultNumbers& t) { return t.ChannelInfo(2); }},
      {20, "CannotTrim",
       [](ResultNumbers& t) {
         driver::TrimCheckRequest request(nullptr);
         return driver::CheckTrim(t.entry(), request);
       }},
      {22, "WriteFailed",
       [](ResultNumbers& t) { return t.Trim(t.Pcm16(8), t.Destination("no-folder/out.aif")); }},
      {29, "SourceHeaderUnreadable",
       [](ResultNumbers& t) {
         // The file ends after the four letters of the FORM tag, before its size field.
         return t.Trim(t.Write("short.aif", Bytes{'F', 'O', 'R', 'M'}), t.Destination("out.aif"));
       }},
      {30, "UnsupportedCompression",
       [](ResultNumbers& t) {
         // Opening succeeds even for a compression the plug-in doesn't support. The refusal comes
         // with the file information.
         Session session(t.entry());
         EXPECT_EQ(session.Open(
                       t.Write("ulaw.aif", fixtures::SimpleAiff(1, 8, 8000.0, Bytes(4), "ulaw"))),
                   0);
         return session.GetFileInfo().result;
       }},
      {31, "SourceOpenFailed",
       [](ResultNumbers& t) { return t.Trim(t.Missing(), t.Destination("out.aif")); }},
      {38, "NoFramesRead",
       [](ResultNumbers& t) {
         // COMM claims 100 frames, SSND holds 2.
         const Bytes file = fixtures::AiffBuilder()
                                .Chunk("COMM", fixtures::CommData(1, 100, 16, 44100.0))
                                .Chunk("SSND", fixtures::SsndData(Bytes(4, 0x10)))
                                .Build();
         // Four bytes of 16-bit mono are 2 frames. Frame 50 is inside the 100 that COMM claims but
         // beyond the stored data, so the import gets nothing to deliver.
         return t.ImportFrom(t.Write("cut.aif", file), 50, 10);
       }},
      {100, "Selector28Answer", [](ResultNumbers& t) { return t.Call(28u); }},
      {101, "Selector36Answer", [](ResultNumbers& t) { return t.Call(36u); }},
      {301, "NoMoreFormats",
       [](ResultNumbers& t) {
         driver::FormatRequest format;
         return driver::DescribeFormat(t.entry(), 1, format);
       }},
      {400, "InitAccepted",
       [](ResultNumbers& t) {
         driver::InitRequest init;
         return driver::Init(t.entry(), init);
       }},
      {0xFFFFFFFFu, "SeekFailed",
       [](ResultNumbers& t) {
         const std::u16string path = t.Pcm16(8);
         hostsim_fault_reset();
         // Every seek from the first on fails, the header walk's included, so
         // let the description run clean first.
         Session session(t.entry());
         EXPECT_EQ(session.Open(path), 0);
         EXPECT_EQ(session.GetFileInfo().result, 0);
         // Counting from the seeks made so far puts the fault on the next one, whatever number the
         // description needed. The injected -9 doesn't reach the host: a failed seek arrives as
         // -1, unlike a failed read, whose own value is passed on.
         hostsim_fault_fail_run(HOSTSIM_OP_SEEK, hostsim_fault_count(HOSTSIM_OP_SEEK) + 1, 0, -9);
         driver::Channels out;
         return session.Import(0, 4, 2, out);
       }},
  };

  std::map<int32_t, std::string> table;
  // Keyed by value, so two results sharing a number collapse into one entry and the size check
  // below notices.
  for (const ResultInfo& info : kResults) table[ToInt(info.value)] = info.name;
  EXPECT_EQ(table.size(), std::size(rows)) << "a named result without a row here, or one too many";

  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Copies the bits unchanged: 0xFFFFFFFF becomes -1, the form in which the result functions
    // take it.
    int32_t value;
    std::memcpy(&value, &row.seen, sizeof value);
    EXPECT_STREQ(ResultName(value), row.name);
    // Indexing adds an empty entry for an unknown value, which is why the table's size is compared
    // before this loop.
    EXPECT_EQ(table[value], row.name);
    if (row.provoke) {
      // Earlier rows may leave a seek fault armed or multiple sequences on, so each row starts
      // from the defaults.
      hostsim_fault_reset();
      hostsim_set_multiple_sequences(0);
      const int32_t answered = row.provoke(*this);
      uint32_t seen;
      std::memcpy(&seen, &answered, sizeof seen);
      EXPECT_EQ(seen, row.seen);
    }
  }
}

// A failed read reaches the host as the file service's own value, which no
// name covers.
TEST_F(ResultNumbers, AReadFailureArrivesAsTheServicesOwnNumber) {
  const std::u16string path = Pcm16(8);
  Session session(plugin_.Entry());
  ASSERT_EQ(session.Open(path), 0);
  ASSERT_EQ(session.GetFileInfo().result, 0);
  // Armed only after the file information has run, so the reads of the header succeed and the
  // first read of the import fails.
  hostsim_fault_fail(HOSTSIM_OP_READ, hostsim_fault_count(HOSTSIM_OP_READ) + 1, -77);
  driver::Channels out;
  const int32_t answered = session.Import(0, 4, 2, out);
  uint32_t seen;
  std::memcpy(&seen, &answered, sizeof seen);
  // The pattern of -77: 0x100000000 minus 0x4D is 0xFFFFFFB3.
  EXPECT_EQ(seen, 0xFFFFFFB3u);
  EXPECT_EQ(ResultName(answered), nullptr);
}

}  // namespace
