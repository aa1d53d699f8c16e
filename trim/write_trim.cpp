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

// A write that writes fewer bytes than asked fails like one that reports a
// failure: the file would not hold what its sizes declare.
bool Write(ZUT::File& file, const uint8_t* bytes, uint32_t count) {
  uint32_t written = 0;
  return file.Write(bytes, count, written) >= 0 && written == count;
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

// Moves the frames piece by piece, bytes unchanged, then the silence that
// follows the source's frames. A source that ends before its frame count has
// none of the frames it claims: the trim fails, as an import of them does.
Result CopyFrames(ZUT::File& source, ZUT::File& destination, const TrimPlan& plan, uint8_t* buffer,
                  uint32_t& written) {
  if (plan.sourceBytes != 0 &&
      source.SetFilePointer(plan.copyStart, ZUT::FilePointerMoveMethod::Begin) < 0) {
    return Result::WriteFailed;
  }
  while (written < plan.dataBytes) {
    const uint32_t piece = std::min(plan.dataBytes - written, plan.bufferBytes);
    const uint32_t fromSource =
        written < plan.sourceBytes ? std::min(piece, plan.sourceBytes - written) : 0;
    uint32_t delivered = 0;
    if (fromSource != 0 &&
        (ReadFully(source, buffer, fromSource, delivered) < 0 || delivered < fromSource)) {
      return Result::WriteFailed;
    }
    std::memset(buffer + fromSource, 0, piece - fromSource);
    if (!Write(destination, buffer, piece)) return Result::WriteFailed;
    written += piece;
  }
  return Result::NoError;
}

// The pad byte after odd data, which the FORM ckSize does not count, then
// the FORM ckSize in place.
Result FinishForm(ZUT::File& destination, const TrimPlan& plan, uint32_t written) {
  const uint8_t pad = 0;
  if ((written & 1u) != 0 && !Write(destination, &pad, 1)) return Result::WriteFailed;
  // Without the seek the size would land after the data.
  if (destination.SetFilePointer(form::kCkSize, ZUT::FilePointerMoveMethod::Begin) < 0) {
    return Result::WriteFailed;
  }
  uint8_t size[4];
  putBe32(size, plan.formCkSize);
  return Write(destination, size, sizeof size) ? Result::NoError : Result::WriteFailed;
}

// Everything written after the destination was created: headers, frames
// and the FORM size.
Result WriteNewFile(ZUT::File& source, ZUT::File& destination, uint32_t startFrame,
                    uint32_t frameCount) {
  TrimSource header;
  TrimPlan plan;
  Result result = ReadTrimSource(source, header);
  if (result == Result::NoError) result = PlanTrim(header, startFrame, frameCount, plan);
  if (result != Result::NoError) return result;
  if (!WriteHeaders(destination, header, plan, frameCount)) return Result::WriteFailed;

  const std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[plan.bufferBytes]);
  if (buffer == nullptr) return Result::OutOfMemory;
  uint32_t written = 0;
  result = CopyFrames(source, destination, plan, buffer.get(), written);
  if (result != Result::NoError) return result;
  return FinishForm(destination, plan, written);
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

  // The source stays open sharing only reading until the end, so a
  // destination that names the same file, by its path or another, can be
  // neither deleted nor created, nor deleted after a failure: the trim then
  // fails and the source is left as it was.
  if (destinationPath == nullptr) return Result::WriteFailed;
  const ZUT::UTF16String destinationName(destinationPath);
  ZUT::File::Delete(destinationName);
  Result result = Result::WriteFailed;
  {
    OwnedFile destination;
    if (destination.file.Create(destinationName, ZUT::FileAccessFlags::Write,
                                ZUT::FileShareModeFlags::None,
                                ZUT::FileCreateDispositionFlags::CreateAlways,
                                ZUT::FileAttributesFlags::Normal, false) >= 0) {
      try {
        result = WriteNewFile(source.file, destination.file, startFrame, frameCount);
      } catch (const std::bad_alloc&) {
        result = Result::OutOfMemory;
      }
      if (destination.file.Close() < 0 && result == Result::NoError) result = Result::WriteFailed;
    }
  }
  // A file that the trim did not finish would claim frames it lacks: a host
  // keeps no part of it. Closed first, since an open file is not deleted.
  if (result != Result::NoError) ZUT::File::Delete(destinationName);
  return result;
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
