#include "trim/write_trim.h"

#include "aiff/aiff_layout.h"
#include "aiff/big_endian.h"
#include "aiff/read_fully.h"
#include "trim/trim_source.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

namespace {

using namespace aiff;

// A file object that is closed before it goes, whatever path the trim leaves by.
struct OwnedFile {
  ZUT::File file;
  OwnedFile() = default;
  OwnedFile(const OwnedFile&) = delete;
  OwnedFile& operator=(const OwnedFile&) = delete;
  ~OwnedFile() { file.Close(); }
};

// A write fails only by its result; the count written is not the service's promise.
bool Write(ZUT::File& file, const uint8_t* bytes, uint32_t count) {
  uint32_t written = 0;
  return file.Write(bytes, count, written) >= 0;
}

// FORM header, COMM chunk with the new frame count, SSND header. The FORM
// ckSize stays the source's until the frames are in.
bool WriteHeaders(ZUT::File& destination, TrimSource& source, const TrimPlan& plan,
                  uint32_t frameCount) {
  putBe32(source.comm.get() + comm::kNumSampleFrames, frameCount);
  uint8_t ssndHeader[ssnd::kImageSize] = {};  // offset and blockSize 0: frames follow at once
  putBe32(ssndHeader + chunk::kId, kSsnd);
  putBe32(ssndHeader + chunk::kCkSize, plan.dataBytes + ssnd::kImageSize - chunk::kHeaderSize);
  return Write(destination, source.form, form::kSize) &&
         Write(destination, source.comm.get(), plan.commBytes) &&
         Write(destination, ssndHeader, ssnd::kImageSize);
}

// Moves the frames piece by piece, bytes unchanged. A piece that the source
// cannot fill reaches its end: the rest of the range is written as silent
// frames, so the file holds what its sizes declare and no byte that no read
// delivered.
Result CopyFrames(ZUT::File& source, ZUT::File& destination, const TrimPlan& plan, uint8_t* buffer,
                  uint32_t& written) {
  if (source.SetFilePointer(plan.copyStart, ZUT::FilePointerMoveMethod::Begin) < 0) {
    return Result::WriteFailed;
  }
  bool sourceEnded = false;
  while (written < plan.dataBytes) {
    const uint32_t piece = std::min(plan.dataBytes - written, plan.bufferBytes);
    uint32_t delivered = 0;
    if (!sourceEnded) {
      if (ReadFully(source, buffer, piece, delivered) < 0) return Result::WriteFailed;
      sourceEnded = delivered < piece;
    }
    std::memset(buffer + delivered, 0, piece - delivered);
    if (!Write(destination, buffer, piece)) return Result::WriteFailed;
    written += piece;
  }
  return Result::NoError;
}

// The pad byte after odd data, then the FORM ckSize in place. The pad byte is
// not counted by the FORM ckSize, but a file without it is incomplete: its
// failed write fails the trim, after the size is written all the same.
Result FinishForm(ZUT::File& destination, const TrimPlan& plan, uint32_t written) {
  const uint8_t pad = 0;
  const bool padded = (written & 1u) == 0 || Write(destination, &pad, 1);
  // Without the seek the size would land after the data.
  if (destination.SetFilePointer(form::kCkSize, ZUT::FilePointerMoveMethod::Begin) < 0) {
    return Result::WriteFailed;
  }
  uint8_t size[4];
  putBe32(size, plan.formCkSize);
  return Write(destination, size, sizeof size) && padded ? Result::NoError : Result::WriteFailed;
}

Result Trim(const char16_t* sourcePath, const char16_t* destinationPath, uint32_t startFrame,
            uint32_t frameCount) {
  OwnedFile source;
  if (sourcePath == nullptr ||
      source.file.Create(ZUT::UTF16String(sourcePath), ZUT::FileAccessFlags::Read,
                         ZUT::FileShareModeFlags::Read,
                         ZUT::FileCreateDispositionFlags::OpenExisting,
                         ZUT::FileAttributesFlags::Normal, false) < 0) {
    return Result::SourceOpenFailed;
  }

  // The source stays open sharing only reading, so a destination that names
  // the same file, by its path or another, can be neither deleted nor
  // created: the trim then fails and the source is left as it was.
  if (destinationPath == nullptr) return Result::WriteFailed;
  const ZUT::UTF16String destinationName(destinationPath);
  ZUT::File::Delete(destinationName);
  OwnedFile destination;
  if (destination.file.Create(destinationName, ZUT::FileAccessFlags::Write,
                              ZUT::FileShareModeFlags::None,
                              ZUT::FileCreateDispositionFlags::CreateAlways,
                              ZUT::FileAttributesFlags::Normal, false) < 0) {
    return Result::WriteFailed;
  }

  TrimSource header;
  TrimPlan plan;
  Result result = ReadTrimSource(source.file, header);
  if (result == Result::NoError) result = PlanTrim(header, startFrame, frameCount, plan);
  if (result != Result::NoError) return result;
  if (!WriteHeaders(destination.file, header, plan, frameCount)) return Result::WriteFailed;

  const std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[plan.bufferBytes]);
  if (buffer == nullptr) return Result::OutOfMemory;
  uint32_t written = 0;
  result = CopyFrames(source.file, destination.file, plan, buffer.get(), written);
  const Result finished = FinishForm(destination.file, plan, written);
  return result != Result::NoError ? result : finished;
}

}  // namespace

Result WriteTrim(const char16_t* sourcePath, const char16_t* destinationPath, uint32_t startFrame,
                 uint32_t frameCount) {
  try {
    return Trim(sourcePath, destinationPath, startFrame, frameCount);
  } catch (const std::bad_alloc&) {
    return Result::OutOfMemory;
  }
}
