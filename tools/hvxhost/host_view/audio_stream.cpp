/*
 * Splits a range of frames into requests and passes each filled buffer to the sink before the next
 * request overwrites it.
 */
#include "tools/hvxhost/host_view/audio_stream.h"

#include "tools/hvxhost/text/path_text.h"
#include "tools/hvxhost/cli/verbosity.h"

#include <algorithm>

namespace hvxhost {

void ReadAudio(ImportedFile& file, const ReadPlan& plan, const BlockSink& sink) {
  // A request size of 0 becomes 1, as `done` would otherwise never advance.
  const uint32_t requestFrames = std::max<uint32_t>(plan.requestFrames, 1);
  ChannelBuffers buffers(file.info().channels, requestFrames);
  if (plan.sequential) file.ResetSequentialAudio();
  uint64_t done = 0;
  while (done < plan.frames) {
    // The last request takes what is left: 150000 frames go as 65536, 65536 and 18928.
    const auto count = static_cast<uint32_t>(std::min<uint64_t>(requestFrames, plan.frames - done));
    if (plan.sequential) {
      file.ReadSequentialAudio(count, buffers.pointers());
    } else {
      file.ImportAudio(plan.start + static_cast<int64_t>(done), count, buffers.pointers());
    }
    sink(buffers, count);
    done += count;
  }
  Note(ShowPath(file.path()) + ": " + std::to_string(done) + " frames from frame " +
       std::to_string(plan.start) + " by " +
       (plan.sequential ? "ReadSequentialAudio" : "ImportAudio") + " in requests of up to " +
       std::to_string(requestFrames) + " frames");
}

ReadPlan WholeFile(const FileInfo& info) {
  ReadPlan plan;
  // A zero or negative frame count gives an empty plan, not a huge unsigned one.
  plan.frames = info.frames > 0 ? static_cast<uint64_t>(info.frames) : 0;
  return plan;
}

}  // namespace hvxhost
