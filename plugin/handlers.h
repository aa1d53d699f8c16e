// One handler per selector, each in the file named after it.
#pragma once

#include "host/result.h"
#include "host/records.h"

#include <cstdint>

struct ImporterPrivateData;

Result Init(void* initRecord);
Result OpenFile(FileRef* fileRef, void* openRecord);
Result CloseFile(FileRef* fileRef, ImporterPrivateData* privateData);
Result DisposePrivateData(FileRef* fileRef, ImporterPrivateData* privateData);
Result DescribeFormat(uint32_t index, void* formatRecord);
Result GetFileInfo(void* fileInfoRecord);
// Allocates and throws nothing: the entry passes a request on to it by a
// jump, and it to the delivery.
Result ImportAudio(void* stdParms, intptr_t param1, void* importAudioRecord) noexcept;
Result ResetSequentialAudio(void* importAudioRecord);
Result ReadSequentialAudio(void* stdParms, intptr_t param1, void* importAudioRecord);
Result CheckTrim(void* stdParms, void* trimCheckRecord);
Result TrimFile(void* stdParms, void* trimSourceRecord, void* trimRecord);
