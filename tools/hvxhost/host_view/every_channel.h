// Every channel of a file through the plug-in. A file of more channels than
// the plug-in delivers together is read in the host's one-channel-at-a-time
// mode: a session of its own for each channel (GetFileInfo with the
// channel's index), all read in step, so that each request still carries
// every channel.
#pragma once

#include "tools/hvxhost/host_view/audio_stream.h"
#include "tools/hvxhost/file/file_header.h"
#include "tools/hvxhost/host_view/plugin_session.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

namespace hvxhost {

class EveryChannel {
 public:
  // Sessions open at once for a file read one channel at a time; a file of
  // more channels is a Failure rather than a silent loss.
  static constexpr uint32_t kMaxSessions = 256;

  // `header` gives the file's stored channel count. Throws a Failure naming
  // what the plug-in answered.
  EveryChannel(const Plugin& plugin, const std::filesystem::path& path, const FileHeader& header);
  // The same on a session already open and told its GetFileInfo (none: one
  // is opened).
  EveryChannel(const Plugin& plugin, const std::filesystem::path& path, const FileHeader& header,
               std::unique_ptr<ImportedFile> opened);

  // GetFileInfo's answer for all channels together, its channel count that of
  // every channel read.
  const FileInfo& info() const { return info_; }
  uint32_t deliveredTogether() const { return together_; }
  bool oneAtATime() const { return files_.size() > 1; }

  void Read(const ReadPlan& plan, const BlockSink& sink);

 private:
  std::vector<std::unique_ptr<ImportedFile>> files_;
  FileInfo info_;
  uint32_t together_ = 0;
};

}  // namespace hvxhost
