/*
 * Opens, closes and disposes files through the plug-in's entry point and checks what each call
 * leaves behind. An open yields a file reference and a private data pointer, which the test hands
 * on to later close and dispose calls. Those calls set the reference to -1 when they are given
 * private data. The host simulator's count of live file objects, taken relative to a baseline from
 * SetUp, shows whether the plug-in still holds a file. Tests that open a file finish with a
 * dispose, even when the open failed.
 */
#include "host/result.h"
#include "tests/e2e/plugin_test.h"
#include "tests/fixtures/temp_files.h"

namespace {

using e2e::PluginTest;

class FileLifecycle : public PluginTest {
 protected:
  void SetUp() override {
    PluginTest::SetUp();
    // Four bytes are enough, because these tests expect an open to return 0 without a complete
    // AIFF header.
    fixtures::WriteFile(existing_, {'F', 'O', 'R', 'M'});
    // Sampled after the base set-up, so file objects already alive by then are not counted against
    // the test.
    baseline_ = hostsim_live_files();
  }
  int32_t LiveFiles() const { return hostsim_live_files() - baseline_; }

  fixtures::TempDir dir_;
  // Must stay below dir_: members are initialised in declaration order and this one is built from
  // it.
  std::filesystem::path existing_ = dir_ / "a.aif";
  int32_t baseline_ = 0;
};

TEST_F(FileLifecycle, MissingPathStillYieldsPrivateDataToDispose) {
  auto opened = driver::Open(plugin_.Entry(), fixtures::HostPath(dir_ / "missing.aif"));
  EXPECT_EQ(opened.result, ToInt(Result::FileUnreadable));
  ASSERT_NE(opened.privateData, nullptr);
  // A failed open still leaves 1 in the reference and one live file object, so the host has to
  // dispose after an error too.
  EXPECT_EQ(opened.fileRef, 1);
  EXPECT_EQ(LiveFiles(), 1);

  EXPECT_EQ(driver::Dispose(plugin_.Entry(), opened.fileRef, opened.privateData), 0);
  EXPECT_EQ(opened.fileRef, -1);
  EXPECT_EQ(LiveFiles(), 0);
}

TEST_F(FileLifecycle, OpenTouchesOnlyPrivateDataInItsRecord) {
  auto opened = driver::Open(plugin_.Entry(), fixtures::HostPath(existing_));
  EXPECT_EQ(opened.result, 0);
  for (size_t i = 0; i < opened.request.bytes.size(); ++i) {
    const bool field = (i >= OpenRecord::filePath::offset && i < OpenRecord::filePath::end) ||
                       (i >= OpenRecord::privateData::offset && i < OpenRecord::privateData::end);
    if (!field) {
      EXPECT_EQ(opened.request.bytes[i], 0xFF) << "byte " << i;
    }
  }
  driver::Dispose(plugin_.Entry(), opened.fileRef, opened.privateData);
}

TEST_F(FileLifecycle, SecondCloseFindsFileRefClosedAndDoesNothing) {
  auto opened = driver::Open(plugin_.Entry(), fixtures::HostPath(existing_));
  ASSERT_EQ(opened.result, 0);
  EXPECT_EQ(driver::Close(plugin_.Entry(), opened.fileRef, opened.privateData), 0);
  EXPECT_EQ(opened.fileRef, -1);
  EXPECT_EQ(LiveFiles(), 0);
  // The reference is already -1 here, and the call must still return 0.
  EXPECT_EQ(driver::Close(plugin_.Entry(), opened.fileRef, opened.privateData), 0);
  EXPECT_EQ(opened.fileRef, -1);
  EXPECT_EQ(driver::Dispose(plugin_.Entry(), opened.fileRef, opened.privateData), 0);
  EXPECT_EQ(opened.fileRef, -1);
}

TEST_F(FileLifecycle, NullPrivateDataLeavesFileRefAlone) {
  // 7 is neither the 1 an open leaves nor the -1 a close leaves, so a write of either would show.
  FileRef fileRef = 7;
  EXPECT_EQ(driver::Close(plugin_.Entry(), fileRef, nullptr), 0);
  EXPECT_EQ(fileRef, 7);
  EXPECT_EQ(driver::Dispose(plugin_.Entry(), fileRef, nullptr), 0);
  EXPECT_EQ(fileRef, 7);
}

TEST_F(FileLifecycle, FileRefOfZeroCountsAsOpen) {
  auto opened = driver::Open(plugin_.Entry(), fixtures::HostPath(existing_));
  opened.fileRef = 0;
  EXPECT_EQ(driver::Close(plugin_.Entry(), opened.fileRef, opened.privateData), 0);
  EXPECT_EQ(opened.fileRef, -1);
  EXPECT_EQ(LiveFiles(), 0);
  driver::Dispose(plugin_.Entry(), opened.fileRef, opened.privateData);
}

TEST_F(FileLifecycle, ReopenKeepsThePrivateData) {
  auto first = driver::Open(plugin_.Entry(), fixtures::HostPath(existing_));
  driver::Close(plugin_.Entry(), first.fileRef, first.privateData);
  // Passing the earlier pointer makes the open reuse that block. Only this one pointer is disposed
  // below, so a second block would be left over.
  auto again = driver::Open(plugin_.Entry(), fixtures::HostPath(existing_), first.privateData);
  EXPECT_EQ(again.result, 0);
  EXPECT_EQ(again.privateData, first.privateData);
  EXPECT_EQ(again.fileRef, 1);
  EXPECT_EQ(LiveFiles(), 1);
  driver::Dispose(plugin_.Entry(), again.fileRef, again.privateData);
  EXPECT_EQ(LiveFiles(), 0);
}

TEST_F(FileLifecycle, OpenWithoutCloseReplacesTheEarlierFileObject) {
  auto first = driver::Open(plugin_.Entry(), fixtures::HostPath(existing_));
  auto again = driver::Open(plugin_.Entry(), fixtures::HostPath(existing_), first.privateData);
  EXPECT_EQ(again.result, 0);
  // Two opens without a close leave one object, so the second open must have let go of the first.
  EXPECT_EQ(LiveFiles(), 1);
  driver::Dispose(plugin_.Entry(), again.fileRef, again.privateData);
  EXPECT_EQ(LiveFiles(), 0);
}

TEST_F(FileLifecycle, DisposeAfterCloseFreesTheRest) {
  auto opened = driver::Open(plugin_.Entry(), fixtures::HostPath(existing_));
  driver::Close(plugin_.Entry(), opened.fileRef, opened.privateData);
  EXPECT_EQ(driver::Dispose(plugin_.Entry(), opened.fileRef, opened.privateData), 0);
  EXPECT_EQ(opened.fileRef, -1);
  EXPECT_EQ(LiveFiles(), 0);
}

TEST_F(FileLifecycle, DisposeTakesAnyFileRefButMinusOneForAnOpenFile) {
  // The host's value is its own: 0 still means a file object may be held.
  auto opened = driver::Open(plugin_.Entry(), fixtures::HostPath(existing_));
  // Without a live object at this point, the final count of 0 would prove nothing.
  ASSERT_EQ(LiveFiles(), 1);
  opened.fileRef = 0;
  EXPECT_EQ(driver::Dispose(plugin_.Entry(), opened.fileRef, opened.privateData), 0);
  EXPECT_EQ(opened.fileRef, -1);
  EXPECT_EQ(LiveFiles(), 0);
}

TEST_F(FileLifecycle, NonAsciiPathOpens) {
  // The last character lies beyond U+FFFF and takes two UTF-16 units, so the path also covers
  // surrogate pairs.
  const auto path = dir_ / std::filesystem::path(u8"t\u00e9st-\u6f22\u5b57-\U0001F3B5.aif");
  fixtures::WriteFile(path, {1, 2, 3});
  auto opened = driver::Open(plugin_.Entry(), fixtures::HostPath(path));
  EXPECT_EQ(opened.result, 0);
  driver::Dispose(plugin_.Entry(), opened.fileRef, opened.privateData);
}

TEST_F(FileLifecycle, FailedCreateIsReportedAndStillDisposable) {
  // Makes the creation of the file object fail although the path exists. The open answers
  // FileUnreadable, not the -77 given here.
  hostsim_fault_fail(HOSTSIM_OP_CREATE, 1, -77);
  auto opened = driver::Open(plugin_.Entry(), fixtures::HostPath(existing_));
  EXPECT_EQ(opened.result, ToInt(Result::FileUnreadable));
  EXPECT_EQ(opened.fileRef, 1);
  EXPECT_EQ(driver::Dispose(plugin_.Entry(), opened.fileRef, opened.privateData), 0);
  EXPECT_EQ(LiveFiles(), 0);
}

}  // namespace
