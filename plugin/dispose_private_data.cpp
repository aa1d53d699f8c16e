#include "plugin/handlers.h"
#include "plugin/importer_private_data.h"

Result DisposePrivateData(FileRef* fileRef, ImporterPrivateData* privateData) {
  if (privateData == nullptr) return Result::NoError;
  if (*fileRef != -1) {
    CloseFileObject(*privateData);
    *fileRef = -1;
  }
  delete privateData;  // frees the handler and any file object left in it
  return Result::NoError;
}
