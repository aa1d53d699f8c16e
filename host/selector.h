// The request numbers the plug-in answers.
#pragma once

#include <cstdint>

// Fixes the numbers a host passes as the first argument of xImportEntry, so renumbering one breaks
// the match between the two sides.
enum class Selector : uint32_t {
  Init = 0,
  CloseFile = 8,
  DisposePrivateData = 9,
  DescribeFormat = 14,
  ImportAudio = 25,
  Selector28 = 28,
  ResetSequentialAudio = 29,
  ReadSequentialAudio = 30,
  Selector36 = 36,
  GetFileInfo = 37,
  OpenFile = 39,
  CheckTrim = 43,
  TrimFile = 44,
};
