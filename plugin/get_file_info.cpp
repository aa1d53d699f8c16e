#include "audio/parse_header.h"
#include "audio/read_frames.h"
#include "host/hvx_feature.h"
#include "plugin/handlers.h"
#include "plugin/importer_private_data.h"

#include <memory>

namespace {

// infoByte0 0 and infoByte1 1.
constexpr uint16_t kInfoComplete = 0x0100;

}  // namespace

Result GetFileInfo(void* fileInfoRecord) {
  namespace Info = FileInfoRecord;
  auto* const record = static_cast<unsigned char*>(fileInfoRecord);
  auto* const privateData = static_cast<ImporterPrivateData*>(Info::privateData::Get(record));
  // Without the private data of an open file there is nothing to read.
  if (privateData == nullptr || privateData->file == nullptr) return Result::FileUnreadable;

  Info::infoByte736::Set(record, 1);
  // A handler left by an earlier call is destroyed as the new one takes its place.
  privateData->handler = std::make_unique<AudioHandler>(kMaxOutputChannels);
  AudioHandler& handler = *privateData->handler;
  handler.readFrames = ReadFramesCallback;
  Info::infoField194::Set(record, 0);

  HeaderReport report;
  const Result parsed = ParseHeader(*privateData->file, handler, report);
  if (report.sampleRate) Info::infoSampleRate::Set(record, *report.sampleRate);
  if (report.sampleType)
    Info::infoSampleType::Set(record, static_cast<uint32_t>(*report.sampleType));
  if (parsed != Result::NoError) return parsed;
  Info::infoBytes0And1::Set(record, kInfoComplete);

  Result result = Result::NoError;
  if (handler.sourceChannels > 2 && HVX::Feature::MultipleSequences()) {
    // The host takes the channels one at a time. An index outside the stored
    // channels is passed on: delivery makes it silent.
    const int32_t index = Info::infoChannelIndex::Get(record);
    const auto lastChannel = static_cast<int32_t>(handler.sourceChannels) - 1;
    result = index >= lastChannel ? Result::LastChannel : Result::MoreChannelsFollow;
    handler.SelectSingleChannel(index);
  }
  Info::infoChannels::Set(record, handler.outputChannels);
  Info::infoFrames::Set(record, handler.totalFrames);
  return result;
}
