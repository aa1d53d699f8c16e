#include "plugin/handlers.h"
#include "plugin/importer_private_data.h"

#include <algorithm>

Result ReadSequentialAudio(void* stdParms, intptr_t param1, void* record) {
  auto* privateData =
      static_cast<ImporterPrivateData*>(ImportAudioRecord::privateData::Get(record));
  if (privateData == nullptr) return Result::AudioRequestRejected;
  // A sequential position of -1 (taken from a handler that never delivered)
  // means the first frame, not a continuation.
  ImportAudioRecord::startFrame::Set(record, std::max<int64_t>(privateData->sequentialPosition, 0));
  const Result result = ImportAudio(stdParms, param1, record);
  if (privateData->handler != nullptr)
    privateData->sequentialPosition = privateData->handler->position;
  return result;
}
