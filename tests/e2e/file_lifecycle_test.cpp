#include "host/result.h"
#include "tests/e2e/host_calls.h"
#include "tests/fixtures/temp_files.h"

namespace {

using e2e::PluginTest;

class FileLifecycle : public PluginTest {
 protected:
  void SetUp() override {
    PluginTest::SetUp();
    fixtures::WriteFile(existing_, {'F', 'O', 'R', 'M'});
    baseline_ = hostsim_live_files();
  }
  int32_t LiveFiles() const { return hostsim_live_files() - baseline_; }

  fixtures::TempDir dir_;
  std::filesystem::path existing_ = dir_ / "a.aif";
  int32_t baseline_ = 0;
};

TEST_F(FileLifecycle, MissingPathStillYieldsPrivateDataToDispose) {
  auto opened = e2e::Open(plugin_, fixtures::HostPath(dir_ / "missing.aif"));
  EXPECT_EQ(opened.result, ToInt(Result::FileUnreadable));
  ASSERT_NE(opened.privateData, nullptr);
  EXPECT_EQ(opened.fileRef, 1);
  EXPECT_EQ(LiveFiles(), 1);

  EXPECT_EQ(e2e::Dispose(plugin_, opened.fileRef, opened.privateData), 0);
  EXPECT_EQ(opened.fileRef, -1);
  EXPECT_EQ(LiveFiles(), 0);
}

TEST_F(FileLifecycle, OpenTouchesOnlyPrivateDataInItsRecord) {
  auto opened = e2e::Open(plugin_, fixtures::HostPath(existing_));
  EXPECT_EQ(opened.result, 0);
  for (size_t i = 0; i < opened.record.size(); ++i) {
    const bool field = (i >= OpenRecord::filePath::offset && i < OpenRecord::filePath::end) ||
                       (i >= OpenRecord::privateData::offset && i < OpenRecord::privateData::end);
    if (!field) {
      EXPECT_EQ(opened.record[i], 0xFF) << "byte " << i;
    }
  }
  e2e::Dispose(plugin_, opened.fileRef, opened.privateData);
}

TEST_F(FileLifecycle, SecondCloseFindsFileRefClosedAndDoesNothing) {
  auto opened = e2e::Open(plugin_, fixtures::HostPath(existing_));
  ASSERT_EQ(opened.result, 0);
  EXPECT_EQ(e2e::Close(plugin_, opened.fileRef, opened.privateData), 0);
  EXPECT_EQ(opened.fileRef, -1);
  EXPECT_EQ(LiveFiles(), 0);
  EXPECT_EQ(e2e::Close(plugin_, opened.fileRef, opened.privateData), 0);
  EXPECT_EQ(opened.fileRef, -1);
  EXPECT_EQ(e2e::Dispose(plugin_, opened.fileRef, opened.privateData), 0);
  EXPECT_EQ(opened.fileRef, -1);
}

TEST_F(FileLifecycle, NullPrivateDataLeavesFileRefAlone) {
  FileRef fileRef = 7;
  EXPECT_EQ(e2e::Close(plugin_, fileRef, nullptr), 0);
  EXPECT_EQ(fileRef, 7);
  EXPECT_EQ(e2e::Dispose(plugin_, fileRef, nullptr), 0);
  EXPECT_EQ(fileRef, 7);
}

TEST_F(FileLifecycle, FileRefOfZeroCountsAsOpen) {
  auto opened = e2e::Open(plugin_, fixtures::HostPath(existing_));
  opened.fileRef = 0;
  EXPECT_EQ(e2e::Close(plugin_, opened.fileRef, opened.privateData), 0);
  EXPECT_EQ(opened.fileRef, -1);
  EXPECT_EQ(LiveFiles(), 0);
  e2e::Dispose(plugin_, opened.fileRef, opened.privateData);
}

TEST_F(FileLifecycle, ReopenKeepsThePrivateData) {
  auto first = e2e::Open(plugin_, fixtures::HostPath(existing_));
  e2e::Close(plugin_, first.fileRef, first.privateData);
  auto again = e2e::Open(plugin_, fixtures::HostPath(existing_), first.privateData);
  EXPECT_EQ(again.result, 0);
  EXPECT_EQ(again.privateData, first.privateData);
  EXPECT_EQ(again.fileRef, 1);
  EXPECT_EQ(LiveFiles(), 1);
  e2e::Dispose(plugin_, again.fileRef, again.privateData);
  EXPECT_EQ(LiveFiles(), 0);
}

TEST_F(FileLifecycle, OpenWithoutCloseReplacesTheEarlierFileObject) {
  auto first = e2e::Open(plugin_, fixtures::HostPath(existing_));
  auto again = e2e::Open(plugin_, fixtures::HostPath(existing_), first.privateData);
  EXPECT_EQ(again.result, 0);
  EXPECT_EQ(LiveFiles(), 1);
  e2e::Dispose(plugin_, again.fileRef, again.privateData);
  EXPECT_EQ(LiveFiles(), 0);
}

TEST_F(FileLifecycle, DisposeAfterCloseFreesTheRest) {
  auto opened = e2e::Open(plugin_, fixtures::HostPath(existing_));
  e2e::Close(plugin_, opened.fileRef, opened.privateData);
  EXPECT_EQ(e2e::Dispose(plugin_, opened.fileRef, opened.privateData), 0);
  EXPECT_EQ(opened.fileRef, -1);
  EXPECT_EQ(LiveFiles(), 0);
}

TEST_F(FileLifecycle, NonAsciiPathOpens) {
  const auto path = dir_ / std::filesystem::path(u8"t\u00e9st-\u6f22\u5b57-\U0001F3B5.aif");
  fixtures::WriteFile(path, {1, 2, 3});
  auto opened = e2e::Open(plugin_, fixtures::HostPath(path));
  EXPECT_EQ(opened.result, 0);
  e2e::Dispose(plugin_, opened.fileRef, opened.privateData);
}

TEST_F(FileLifecycle, FailedCreateIsReportedAndStillDisposable) {
  hostsim_fault_fail(HOSTSIM_OP_CREATE, 1, -77);
  auto opened = e2e::Open(plugin_, fixtures::HostPath(existing_));
  EXPECT_EQ(opened.result, ToInt(Result::FileUnreadable));
  EXPECT_EQ(opened.fileRef, 1);
  EXPECT_EQ(e2e::Dispose(plugin_, opened.fileRef, opened.privateData), 0);
  EXPECT_EQ(LiveFiles(), 0);
}

}  // namespace
