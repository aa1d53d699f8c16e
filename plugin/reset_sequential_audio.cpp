/*
 * Rewinds sequential reading to frame 0, leaving the handler and its own position as they are.
 */
#include "plugin/handlers.h"
#include "plugin/importer_private_data.h"

Result ResetSequentialAudio(void* record) {
  auto* privateData =
      static_cast<ImporterPrivateData*>(ImportAudioRecord::privateData::Get(record));
  if (privateData == nullptr) return Result::AudioRequestRejected;
  privateData->sequentialPosition = 0;
  return Result::NoError;
}
