#include "tools/hvxhost/host_view/channel_choice.h"

#include "host/result.h"
#include "tools/hvxhost/cli/errors.h"
#include "tools/hvxhost/text/names.h"

namespace hvxhost {

ChannelChoice ChooseChannel(ImportedFile& file, std::optional<int32_t> channel) {
  ChannelChoice choice;
  const FileInfo together = file.GetFileInfo();
  if (!channel) return choice;
  const auto wanted = static_cast<uint32_t>(*channel);
  if (together.channels <= 2) {
    if (wanted >= together.channels) {
      throw Failure(file.path().string() + ": has " + Counted(together.channels, "channel") +
                    "; there is no channel " + std::to_string(wanted));
    }
    choice.hostSide = true;
    choice.index = wanted;
    choice.report = "channel " + std::to_string(wanted) + " taken from the " +
                    std::to_string(together.channels) + " channels the plug-in delivers together";
    return choice;
  }
  // The plug-in answers LastChannel for every index from the last one on, so
  // the channel before the wanted one must still have more following it.
  if (wanted > 0 && file.GetFileInfo(*channel - 1).result != ToInt(Result::MoreChannelsFollow)) {
    throw Failure(file.path().string() + ": has " + Counted(wanted, "channel") +
                  "; there is no channel " + std::to_string(wanted));
  }
  const FileInfo single = file.GetFileInfo(*channel);
  choice.index = wanted;
  if (single.channels > 1) {
    // Offered whole after all: take the channel from what arrives.
    if (wanted >= single.channels) {
      throw Failure(file.path().string() + ": the plug-in delivers " +
                    Counted(single.channels, "channel") + "; there is no channel " +
                    std::to_string(wanted));
    }
    choice.hostSide = true;
  }
  choice.report = "channel " + std::to_string(wanted) + ": GetFileInfo answered " +
                  DescribeResult(single.result) + ", " + std::to_string(single.channels) +
                  " channel delivered";
  return choice;
}

}  // namespace hvxhost
