/*
 * Fills three fields of the host's record and answers InitAccepted.
 */
#include "plugin/handlers.h"

Result Init(void* initRecord) {
  InitRecord::initField68::Set(initRecord, 1);
  InitRecord::initField72::Set(initRecord, 1);
  InitRecord::initField52::Set(initRecord, 5);
  return Result::InitAccepted;
}
