/*
 * Answers a host's request for audio by position by handing the record's range and buffers to
 * DeliverFrames.
 */
#include "audio/deliver_frames.h"
#include "plugin/handlers.h"
#include "plugin/importer_private_data.h"

Result ImportAudio(void*, intptr_t, void* record) noexcept {
  auto* privateData =
      static_cast<ImporterPrivateData*>(ImportAudioRecord::privateData::Get(record));
  // The handler stays null until GetFileInfo, so earlier requests are rejected.
  if (privateData == nullptr || privateData->handler == nullptr)
    return Result::AudioRequestRejected;
  // Leaves sequentialPosition alone, so ReadSequentialAudio still continues from its own place.
  return DeliverFrames(*privateData->handler, privateData->file.get(),
                       ImportAudioRecord::startFrame::Get(record),
                       ImportAudioRecord::frameCount::Get(record),
                       ImportAudioRecord::channelBuffers::Get(record), Access::Request);
}
