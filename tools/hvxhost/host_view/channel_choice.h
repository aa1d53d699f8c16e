// Choosing one channel of a file: files of more than two channels are
// offered one channel at a time by the plug-in (GetFileInfo with the feature
// on and a channel index); files of one or two channels always arrive whole,
// and the host takes the channel from them itself.
#pragma once

#include "tools/hvxhost/host_view/plugin_session.h"

#include <cstdint>
#include <optional>
#include <string>

namespace hvxhost {

struct ChannelChoice {
  bool hostSide = false;  // the plug-in delivers every channel; take `index` of them
  uint32_t index = 0;
  std::string report;  // what the plug-in answered, for the user
};

// Runs GetFileInfo on `file`, with the channel if one is asked for; afterwards
// file.info() describes what the plug-in delivers. A channel the file does
// not have is a Failure.
ChannelChoice ChooseChannel(ImportedFile& file, std::optional<int32_t> channel);

}  // namespace hvxhost
