// Reading a range of frames through the plug-in in requests of a fixed size,
// by position (ImportAudio) or sequentially (ResetSequentialAudio, then
// ReadSequentialAudio), handing each request's buffers to a sink.
#pragma once

#include "driver/channels.h"
#include "tools/hvxhost/host_view/plugin_session.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace hvxhost {

constexpr uint32_t kDefaultRequestFrames = 65536;

// One buffer per channel, reused from request to request.
using driver::ChannelBuffers;

struct ReadPlan {
  int64_t start = 0;  // sequential reading always starts at 0
  uint64_t frames = 0;
  uint32_t requestFrames = kDefaultRequestFrames;
  bool sequential = false;
};

// `sink(buffers, frames)`: the first `frames` elements of each buffer are the
// next frames of the range.
using BlockSink = std::function<void(const ChannelBuffers&, uint32_t)>;

// GetFileInfo must have run; its channel count gives the buffers.
void ReadAudio(ImportedFile& file, const ReadPlan& plan, const BlockSink& sink);

// The frames from `start` to the end of the file, for whole-file reads.
ReadPlan WholeFile(const FileInfo& info);

}  // namespace hvxhost
