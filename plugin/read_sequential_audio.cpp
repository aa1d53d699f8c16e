#include "audio/deliver_frames.h"
#include "plugin/handlers.h"
#include "plugin/importer_private_data.h"

#include <algorithm>

Result ReadSequentialAudio(void*, intptr_t, void* record) {
  auto* privateData =
      static_cast<ImporterPrivateData*>(ImportAudioRecord::privateData::Get(record));
  if (privateData == nullptr) return Result::AudioRequestRejected;
  // A sequential position of -1 (taken from a handler that never delivered)
  // means the first frame, not a continuation.
  const int64_t start = std::max<int64_t>(privateData->sequentialPosition, 0);
  ImportAudioRecord::startFrame::Set(record, start);
  if (privateData->handler == nullptr) return Result::AudioRequestRejected;
  AudioHandler& handler = *privateData->handler;
  // Read on in full blocks, wherever requests by position have been.
  const Result result = DeliverFrames(
      handler, privateData->file.get(), start, ImportAudioRecord::frameCount::Get(record),
      ImportAudioRecord::channelBuffers::Get(record), Access::Sequential);
  privateData->sequentialPosition = handler.position;
  return result;
}
