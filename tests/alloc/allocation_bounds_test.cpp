// Every file of the test sets described, read and trimmed with each block
// that the plug-in allocates fenced in: a read or write past the end of a
// block faults at once (a debugger shows where), and no file's sizes make the
// plug-in ask for more than its largest buffer, the trim's copy buffer at its
// cap.
#include "driver/calls.h"
#include "driver/session.h"
#include "entry/x_import_entry.h"
#include "hostsim/hostsim_control.h"
#include "tests/alloc/failing_new.h"
#include "tests/fixtures/hostile_files.h"
#include "tests/fixtures/temp_files.h"
#include "trim/trim_source.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace {

// More than a block of any file, and more than one piece of a trim.
constexpr uint32_t kFrames = 70000;

int32_t FencedEntry(uint32_t selector, void* stdParms, intptr_t param1, intptr_t param2) {
  failing_new::Arm();
  const int32_t result = xImportEntry(selector, stdParms, param1, param2);
  failing_new::Disarm();
  return result;
}

TEST(AllocationBounds, NoFileMakesThePlugInReachPastABlockOrAskForAHugeOne) {
  hostsim_fault_reset();
  fixtures::TempDir dir;
  const std::filesystem::path source = dir / "source.aif";
  const std::filesystem::path trimmed = dir / "trimmed.aif";
  std::vector<fixtures::NamedFile> files = fixtures::WellFormedFiles();
  for (fixtures::NamedFile& file : fixtures::HostileFiles()) files.push_back(std::move(file));

  failing_new::Fence(true);
  for (const fixtures::NamedFile& file : files) {
    SCOPED_TRACE(file.name);
    fixtures::WriteFile(source, file.bytes);
    failing_new::Start(0);
    {
      driver::Session session(&FencedEntry);
      session.Open(fixtures::HostPath(source));
      const driver::FileInfo info = session.GetFileInfo();
      if (info.result == 0) {
        driver::Channels out;
        const auto frames = static_cast<uint32_t>(std::min<int64_t>(info.frames, kFrames));
        session.Import(0, frames, info.channels, out);
        session.ReadSequential(frames, info.channels, out);
      }
    }
    std::filesystem::remove(trimmed);
    driver::Trim(&FencedEntry, fixtures::HostPath(source), fixtures::HostPath(trimmed), 0, kFrames);
    EXPECT_LE(failing_new::Largest(), uint64_t{kMaxCopyBufferBytes});
  }
  failing_new::Fence(false);
}

}  // namespace
