/*
 * Turns the host's single entry call into a call of the handler for its selector. The meaning of
 * param1 and param2 changes with the selector, so Dispatch casts them case by case, and the
 * handler's Result goes back to the host as an integer.
 */
#include "entry/x_import_entry.h"

#include "plugin/handlers.h"
#include "host/selector.h"

#include <new>

namespace {

template <typename T>
T* As(intptr_t param) {
  // Pointers and plain numbers arrive through the same integer parameters. The cast checks
  // nothing, so T must match what the selector at hand carries.
  return reinterpret_cast<T*>(param);
}

Result Dispatch(uint32_t selector, void* stdParms, intptr_t param1, intptr_t param2) {
  switch (static_cast<Selector>(selector)) {
    case Selector::Init:
      return Init(As<void>(param1));
    case Selector::CloseFile:
      return CloseFile(As<FileRef>(param1), As<ImporterPrivateData>(param2));
    case Selector::DisposePrivateData:
      return DisposePrivateData(As<FileRef>(param1), As<ImporterPrivateData>(param2));
    case Selector::DescribeFormat:
      return DescribeFormat(static_cast<uint32_t>(param1), As<void>(param2));
    case Selector::ImportAudio:
      return ImportAudio(stdParms, param1, As<void>(param2));
    case Selector::Selector28:
      return Result::Selector28Answer;
    case Selector::ResetSequentialAudio:
      return ResetSequentialAudio(As<void>(param2));
    case Selector::ReadSequentialAudio:
      return ReadSequentialAudio(stdParms, param1, As<void>(param2));
    case Selector::Selector36:
      return Result::Selector36Answer;
    case Selector::GetFileInfo:
      return GetFileInfo(As<void>(param2));
    case Selector::OpenFile:
      return OpenFile(As<FileRef>(param1), As<void>(param2));
    case Selector::CheckTrim:
      return CheckTrim(stdParms, As<void>(param1));
    case Selector::TrimFile:
      return TrimFile(stdParms, As<void>(param1), As<void>(param2));
  }
  // Reached for a selector value without a case above. The switch has no default, which lets a
  // compiler warn about an enumerator left out.
  return Result::UnsupportedSelector;
}

}  // namespace

extern "C" int32_t xImportEntry(uint32_t selector, void* stdParms, intptr_t param1,
                                intptr_t param2) {
  // Nothing may unwind into the host: an allocation failure, or anything else
  // thrown, becomes OutOfMemory.
  try {
    return ToInt(Dispatch(selector, stdParms, param1, param2));
  } catch (...) {
    return ToInt(Result::OutOfMemory);
  }
}
