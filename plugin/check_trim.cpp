#include "plugin/handlers.h"
#include "plugin/importer_private_data.h"

// A file can be trimmed once its header has been read into a handler; the
// trim itself reads the source again by its path.
Result CheckTrim(void*, void* trimCheckRecord) {
  if (trimCheckRecord == nullptr) return Result::CannotTrim;
  const auto* privateData =
      static_cast<const ImporterPrivateData*>(TrimCheckRecord::privateData::Get(trimCheckRecord));
  if (privateData == nullptr || privateData->handler == nullptr) return Result::CannotTrim;
  return Result::NoError;
}
