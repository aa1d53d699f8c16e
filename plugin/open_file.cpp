#include "plugin/handlers.h"
#include "plugin/importer_private_data.h"

#include <memory>

Result OpenFile(FileRef* fileRef, void* openRecord) {
  // Everything that can fail to allocate comes first, so that an allocation
  // failure leaves the record and the private data as they were.
  ZUT::UTF16String path(OpenRecord::filePath::Get(openRecord));
  auto file = std::make_unique<ZUT::File>();

  auto* privateData = static_cast<ImporterPrivateData*>(OpenRecord::privateData::Get(openRecord));
  if (privateData == nullptr) {
    privateData = new ImporterPrivateData();
    OpenRecord::privateData::Set(openRecord, privateData);
  }

  // A second open without a close in between must not leave the first file open.
  CloseFileObject(*privateData);
  privateData->file = std::move(file);

  const int32_t opened = privateData->file->Create(
      path, ZUT::FileAccessFlags::Read, ZUT::FileShareModeFlags::Read,
      ZUT::FileCreateDispositionFlags::OpenExisting, ZUT::FileAttributesFlags::Normal, false);
  *fileRef = 1;
  return opened < 0 ? Result::FileUnreadable : Result::NoError;
}
