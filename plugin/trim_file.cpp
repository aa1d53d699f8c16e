/*
 * Copies a range of frames from one path to another through WriteTrim; a request flag of 0
 * succeeds without writing.
 */
#include "plugin/handlers.h"
#include "trim/write_trim.h"

Result TrimFile(void*, void* trimSourceRecord, void* trimRecord) {
  if (TrimRecord::trimRequested::Get(trimRecord) == 0) return Result::NoError;
  return WriteTrim(TrimSourceRecord::sourcePath::Get(trimSourceRecord),
                   TrimRecord::destinationPath::Get(trimRecord),
                   TrimRecord::startFrame::Get(trimRecord),
                   TrimRecord::frameCount::Get(trimRecord));
}
