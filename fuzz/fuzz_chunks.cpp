// The chunk walk and the 80-bit rate conversion alone, on a file made of the
// input's bytes. Besides the sanitizers it checks each search against a walk
// over the bytes in memory, and the conversion against its closed form.
#include "aiff/aiff_layout.h"
#include "aiff/chunk_reader.h"
#include "aiff/extended_to_double.h"
#include "fuzz/fuzz_support.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace {

using aiff::be32;
using aiff::ExtendedToDouble;
using aiff::FindChunk;
using aiff::FindSoundDataOffset;
using aiff::ReadCommonChunk;
using aiff::ReadFormType;
void CheckSearch(ZUT::File& file, const uint8_t* data, size_t size, uint32_t id, uint32_t count) {
  uint8_t image[aiff::comm::kImageSize];
  const int32_t found = FindChunk(file, id, image, count);
  fuzz::Check(found >= 0, "a search failed without a failing read", found);
  const uint32_t expected = fuzz::WalkInMemory(data, size, id, count);
  fuzz::Check(static_cast<uint32_t>(found) == expected, "search result", found, expected);
  if (found > 0) {
    const auto at = static_cast<size_t>(found);
    fuzz::Check(at + count <= size && std::memcmp(image, data + at, count) == 0,
                "the image is not the chunk's bytes", found);
  }
}

// (-1)^s * M * 2^(e - 31) with M the upper 32 mantissa bits, infinity (NaN
// for M = 0) from e = 1024 on and zero from e = -1024 down.
double ExtendedClosedForm(const uint8_t* p) {
  const bool negative = (p[0] & 0x80) != 0;
  const int e = ((p[0] & 0x7F) << 8 | p[1]) - 16383;
  const uint32_t mantissa = be32(p + 2);
  double value;
  if (e >= 1024) {
    value = mantissa == 0 ? std::nan("") : HUGE_VAL;
  } else if (e <= -1024) {
    value = 0.0;
  } else {
    value = std::ldexp(static_cast<double>(mantissa), e - 31);
  }
  return negative ? -value : value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size >= 10) {
    const double got = ExtendedToDouble(data);
    const double want = ExtendedClosedForm(data);
    fuzz::Check(std::isnan(want) ? std::isnan(got) : std::memcmp(&got, &want, sizeof got) == 0,
                "ExtendedToDouble differs from its closed form");
  }

  const auto path = fuzz::ScratchFile("chunks.aif");
  fuzz::WriteBytes(path, data, size);
  ZUT::File file;
  const int32_t opened = file.Create(
      path.u16string(), ZUT::FileAccessFlags::Read, ZUT::FileShareModeFlags::Read,
      ZUT::FileCreateDispositionFlags::OpenExisting, ZUT::FileAttributesFlags::Normal, false);
  fuzz::Check(opened == 0, "cannot open the input file", opened);
  std::filesystem::remove(path);  // read through the open file from here on

  const uint32_t formType = ReadFormType(file);
  fuzz::Check(formType == ReadFormType(file), "the form type is not the same twice");
  if (size >= aiff::form::kSize) {
    fuzz::Check(formType == be32(data + aiff::form::kFormType), "form type");
  }
  CheckSearch(file, data, size, aiff::kComm, aiff::comm::kImageSize);
  CheckSearch(file, data, size, aiff::kSsnd, aiff::ssnd::kImageSize);

  uint8_t image[aiff::comm::kImageSize];
  fuzz::Check(ReadCommonChunk(file, image) == 0, "ReadCommonChunk failed without a failing read");

  const int32_t soundData = FindSoundDataOffset(file);
  const uint32_t ssnd = fuzz::WalkInMemory(data, size, aiff::kSsnd, aiff::ssnd::kImageSize);
  if (ssnd > 0) {
    // Past 4 GiB the sum does not wrap: it is out of reach like 2 GiB and more.
    const uint64_t start =
        uint64_t{ssnd} + be32(data + ssnd + aiff::ssnd::kOffset) + aiff::ssnd::kImageSize;
    const int32_t expected = start > 0xFFFFFFFFull
                                 ? std::numeric_limits<int32_t>::min()
                                 : static_cast<int32_t>(static_cast<uint32_t>(start));
    fuzz::Check(soundData == expected, "sound data offset", soundData, expected);
  } else {
    fuzz::Check(soundData == 0, "a sound data offset without SSND", soundData);
  }
  return 0;
}
