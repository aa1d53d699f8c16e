/*
 * Opens either one session that delivers all channels or one session per stored channel, and reads
 * both kinds through the same Read. The constructor decides by comparing the header's channel
 * count with what the plug-in offers; from then on the number of sessions tells the mode, and
 * files_[c] belongs to channel c.
 */
#include "tools/hvxhost/host_view/every_channel.h"

#include "host/result.h"
#include "tools/hvxhost/cli/errors.h"
#include "tools/hvxhost/text/names.h"
#include "tools/hvxhost/text/path_text.h"

#include <algorithm>

namespace hvxhost {

namespace {

constexpr uint32_t kMaxBufferedSamples = 1u << 22;

}  // namespace

EveryChannel::EveryChannel(const Plugin& plugin, const std::filesystem::path& path,
                           const FileHeader& header)
    : EveryChannel(plugin, path, header, nullptr) {}

EveryChannel::EveryChannel(const Plugin& plugin, const std::filesystem::path& path,
                           const FileHeader& header, std::unique_ptr<ImportedFile> opened) {
  if (opened) {
    // The session must have had its GetFileInfo already; it is not asked again here.
    info_ = opened->info();
    files_.push_back(std::move(opened));
  } else {
    files_.push_back(std::make_unique<ImportedFile>(plugin, path));
    info_ = files_[0]->GetFileInfo();
  }
  together_ = info_.channels;
  const auto stored = static_cast<uint32_t>(std::max<int16_t>(header.channels, 0));
  if (stored <= together_ || stored <= 2) return;
  if (stored > kMaxSessions) {
    throw Failure(ShowPath(path) + ": has " + std::to_string(stored) +
                  " channels; hvxhost reads at most " + std::to_string(kMaxSessions) +
                  " one at a time");
  }
  // Closes the first session, whose answer stays in info_; only the channel count is replaced, at
  // the end.
  files_.clear();
  for (uint32_t c = 0; c < stored; ++c) {
    auto file = std::make_unique<ImportedFile>(plugin, path);
    const FileInfo single = file->GetFileInfo(static_cast<int32_t>(c));
    // Of 4 channels, 0 to 2 must answer MoreChannelsFollow and 3 LastChannel; another answer means
    // header and plug-in disagree on the count.
    const Result expected = c + 1 == stored ? Result::LastChannel : Result::MoreChannelsFollow;
    if (single.result != ToInt(expected) || single.channels != 1) {
      throw Failure(ShowPath(path) + ": channel " + std::to_string(c) + ": GetFileInfo answered " +
                    DescribeResult(single.result) + " with " + std::to_string(single.channels) +
                    " channels, expected " + DescribeResult(ToInt(expected)) + " with 1");
    }
    files_.push_back(std::move(file));
  }
  info_.channels = stored;
}

void EveryChannel::Read(const ReadPlan& plan, const BlockSink& sink) {
  if (!oneAtATime()) return ReadAudio(*files_[0], plan, sink);
  // The buffers of every channel at once stay within a fixed size, however
  // many channels the file has.
  const uint32_t requestFrames =
      std::clamp<uint32_t>(kMaxBufferedSamples / info_.channels, 1, plan.requestFrames);
  ChannelBuffers buffers(info_.channels, requestFrames);
  if (plan.sequential) {
    for (auto& file : files_) file->ResetSequentialAudio();
  }
  uint64_t done = 0;
  while (done < plan.frames) {
    const auto count = static_cast<uint32_t>(std::min<uint64_t>(requestFrames, plan.frames - done));
    for (uint32_t c = 0; c < info_.channels; ++c) {
      // Each session delivers one channel, so it gets the pointer list starting at its own buffer.
      float* const* channel = buffers.pointers() + c;
      if (plan.sequential) {
        files_[c]->ReadSequentialAudio(count, channel);
      } else {
        files_[c]->ImportAudio(plan.start + static_cast<int64_t>(done), count, channel);
      }
    }
    sink(buffers, count);
    done += count;
  }
}

}  // namespace hvxhost
