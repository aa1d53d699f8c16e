/*
 * Closes a file while its private data lives on, so a later open can go on with the same handler
 * and positions.
 */
#include "plugin/handlers.h"
#include "plugin/importer_private_data.h"

void CloseFileObject(ImporterPrivateData& privateData) {
  if (privateData.file != nullptr) {
    privateData.file->Close();
    privateData.file.reset();
  }
}

Result CloseFile(FileRef* fileRef, ImporterPrivateData* privateData) {
  // CloseFile leaves -1 in the reference, so closing twice changes nothing.
  if (privateData == nullptr || *fileRef == -1) return Result::NoError;
  CloseFileObject(*privateData);
  *fileRef = -1;
  return Result::NoError;
}
