// The host foundation library's file class. Every result is a signed 32-bit
// value; a negative one is a failure.
#pragma once

#include "host/host_api.h"
#include "host/zut_string.h"

#include <cstdint>

namespace ZUT {

struct FileAccessFlags {
  using Type = uint32_t;
  static constexpr Type Read = 1;
  static constexpr Type Write = 2;
};

struct FileShareModeFlags {
  using Type = uint32_t;
  static constexpr Type None = 0;
  static constexpr Type Read = 1;
  static constexpr Type Write = 2;
};

struct FileCreateDispositionFlags {
  using Type = uint32_t;
  static constexpr Type CreateAlways = 2;  // create or truncate to empty
  static constexpr Type OpenExisting = 8;  // fail when the file is missing
};

struct FileAttributesFlags {
  using Type = uint32_t;
  static constexpr Type Normal = 1;
};

struct FilePointerMoveMethod {
  using Type = uint32_t;
  static constexpr Type Begin = 0;
};

class HOST_API File {
 public:
  File();
  ~File();
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  int32_t Create(const UTF16String& path, FileAccessFlags::Type access,
                 FileShareModeFlags::Type share, FileCreateDispositionFlags::Type disposition,
                 FileAttributesFlags::Type attributes, bool temporary);
  static int32_t Delete(const UTF16String& path);
  int32_t SetFilePointer(int64_t position, FilePointerMoveMethod::Type method);
  int32_t Read(void* buffer, uint32_t count, uint32_t& bytesRead);
  int32_t Write(const void* buffer, uint32_t count, uint32_t& bytesWritten);
  int32_t Close();

 private:
  intptr_t handle_;  // the platform's handle; -1 while no file is open
};

}  // namespace ZUT
