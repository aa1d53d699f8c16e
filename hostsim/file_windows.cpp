// ZUT::File over Win32. The platform itself enforces share modes: an open
// that the file's other opens do not share, or a delete of an open file,
// fails with a sharing violation.
#include "host/zut_file.h"
#include "hostsim/faults.h"
#include "hostsim/hostsim_control.h"
#include "hostsim/lent_files.h"
#include "hostsim/text.h"

#include <windows.h>

#include <new>
#include <string>

namespace {

// Turns a Win32 error code into the negative result the callers expect: code 2 becomes -2. Zero,
// or a code too large for int32_t, becomes -1, so a failure never reads as the 0 of success.
int32_t Failure(DWORD error) {
  return error != 0 && error <= 0x7FFFFFFF ? -static_cast<int32_t>(error) : -1;
}

// Must run directly after the failed call, since a later API call on this thread may overwrite the
// last error.
int32_t LastFailure() { return Failure(::GetLastError()); }

HANDLE AsHandle(intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

// The path as the platform takes it: refused when empty, holding a NUL, or
// not valid UTF-16 (a lone surrogate), and failed when it cannot be built for
// lack of memory. A host service reports failure by its result, never by
// throwing.
int32_t OsPath(const ZUT::UTF16String& path, std::wstring& out) noexcept {
  try {
    // Filled only to have the strict conversion find lone surrogates; the UTF-8 text itself is
    // dropped.
    std::string utf8;
    if (path.empty() || path.find(u'\0') != ZUT::UTF16String::npos ||
        !hostsim::Utf16ToUtf8(path, utf8, true)) {
      return Failure(ERROR_INVALID_NAME);
    }
    // wchar_t is 16 bits wide here, so the UTF-16 units carry over one by one and surrogate pairs
    // stay intact.
    out.assign(path.begin(), path.end());
    return 0;
  } catch (const std::bad_alloc&) {
    return Failure(ERROR_NOT_ENOUGH_MEMORY);
  }
}

}  // namespace

namespace ZUT {

int32_t File::Create(const UTF16String& path, FileAccessFlags::Type access,
                     FileShareModeFlags::Type share, FileCreateDispositionFlags::Type disposition,
                     FileAttributesFlags::Type, bool) {
  if (const int32_t fault = hostsim::CountOperation(HOSTSIM_OP_CREATE).failure) return fault;
  Close();
  std::wstring osPath;
  if (const int32_t failure = OsPath(path, osPath)) return failure;
  if (const intptr_t lent = hostsim::TakeLent(this, path, access, share, disposition); lent != -1) {
    ::SetFilePointerEx(AsHandle(lent), LARGE_INTEGER{}, nullptr, FILE_BEGIN);
    handle_ = lent;
    return 0;
  }

  DWORD desired = 0;
  if (access & FileAccessFlags::Read) desired |= GENERIC_READ;
  if (access & FileAccessFlags::Write) desired |= GENERIC_WRITE;
  if (desired == 0) return Failure(ERROR_INVALID_PARAMETER);
  DWORD shareMode = 0;
  if (share & FileShareModeFlags::Read) shareMode |= FILE_SHARE_READ;
  if (share & FileShareModeFlags::Write) shareMode |= FILE_SHARE_WRITE;
  DWORD creation = 0;
  if (disposition == FileCreateDispositionFlags::CreateAlways) {
    creation = CREATE_ALWAYS;
  } else if (disposition == FileCreateDispositionFlags::OpenExisting) {
    creation = OPEN_EXISTING;
  } else {
    return Failure(ERROR_INVALID_PARAMETER);
  }

  const HANDLE opened = ::CreateFileW(osPath.c_str(), desired, shareMode, nullptr, creation,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
  if (opened == INVALID_HANDLE_VALUE) return LastFailure();
  handle_ = reinterpret_cast<intptr_t>(opened);
  return 0;
}

int32_t File::Delete(const UTF16String& path) {
  if (const int32_t fault = hostsim::CountOperation(HOSTSIM_OP_DELETE).failure) return fault;
  std::wstring osPath;
  if (const int32_t failure = OsPath(path, osPath)) return failure;
  return ::DeleteFileW(osPath.c_str()) ? 0 : LastFailure();
}

int32_t File::SetFilePointer(int64_t position, FilePointerMoveMethod::Type method) {
  // Counted before the handle and the arguments are checked, so a seek that is then rejected still
  // takes a number.
  if (const int32_t fault = hostsim::CountOperation(HOSTSIM_OP_SEEK).failure) return fault;
  if (handle_ == -1) return Failure(ERROR_INVALID_HANDLE);
  if (method != FilePointerMoveMethod::Begin || position < 0) {
    return Failure(ERROR_INVALID_PARAMETER);
  }
  LARGE_INTEGER distance;
  distance.QuadPart = position;
  return ::SetFilePointerEx(AsHandle(handle_), distance, nullptr, FILE_BEGIN) ? 0 : LastFailure();
}

int32_t File::Read(void* buffer, uint32_t count, uint32_t& bytesRead) {
  bytesRead = 0;
  const hostsim::Admission admission = hostsim::CountOperation(HOSTSIM_OP_READ, count);
  if (admission.failure != 0) return admission.failure;
  if (handle_ == -1) return Failure(ERROR_INVALID_HANDLE);
  // May be less than count: with count 100 and 40 admitted, the loop stops at 40 and the call
  // returns 0 with bytesRead 40.
  const uint32_t allowed = admission.bytes;
  auto* out = static_cast<unsigned char*>(buffer);
  while (bytesRead < allowed) {
    DWORD n = 0;
    if (!::ReadFile(AsHandle(handle_), out + bytesRead, allowed - bytesRead, &n, nullptr)) {
      // bytesRead keeps what earlier rounds delivered, so a failed read can still have moved
      // bytes.
      return LastFailure();
    }
    if (n == 0) break;  // end of file
    bytesRead += n;
  }
  return 0;
}

int32_t File::Write(const void* buffer, uint32_t count, uint32_t& bytesWritten) {
  bytesWritten = 0;
  const hostsim::Admission admission = hostsim::CountOperation(HOSTSIM_OP_WRITE, count);
  if (admission.failure != 0) return admission.failure;
  if (handle_ == -1) return Failure(ERROR_INVALID_HANDLE);
  const uint32_t allowed = admission.bytes;
  const auto* in = static_cast<const unsigned char*>(buffer);
  while (bytesWritten < allowed) {
    DWORD n = 0;
    if (!::WriteFile(AsHandle(handle_), in + bytesWritten, allowed - bytesWritten, &n, nullptr)) {
      return LastFailure();
    }
    // A write that succeeds without moving a byte would otherwise repeat this loop forever.
    if (n == 0) return Failure(ERROR_WRITE_FAULT);
    bytesWritten += n;
  }
  return 0;
}

int32_t File::Close() {
  if (handle_ == -1) return 0;
  const int32_t fault = hostsim::CountOperation(HOSTSIM_OP_CLOSE).failure;
  if (!hostsim::GiveBack(this)) ::CloseHandle(AsHandle(handle_));
  handle_ = -1;
  return fault;
}

}  // namespace ZUT
