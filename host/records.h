// Byte layouts of the host's records: every field the plug-in touches, at its
// offset. Records are byte-packed and unaligned, so fields are copied with
// memcpy, never read through a cast pointer. The plug-in and the command-line
// host both use these definitions.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

static_assert(sizeof(void*) == 8, "host records carry 8-byte pointers");
static_assert(std::endian::native == std::endian::little, "host records hold little-endian integers");

namespace HostRecord {

template <typename T, size_t Offset>
struct Field {
  using Type = T;
  static constexpr size_t offset = Offset;
  static constexpr size_t end = Offset + sizeof(T);

  static T Get(const void* record) {
    T value;
    std::memcpy(&value, static_cast<const unsigned char*>(record) + Offset, sizeof(T));
    return value;
  }
  static void Set(void* record, T value) {
    std::memcpy(static_cast<unsigned char*>(record) + Offset, &value, sizeof(T));
  }
};

// A fixed-size byte area inside a record.
template <size_t Offset, size_t Size>
struct Bytes {
  static constexpr size_t offset = Offset;
  static constexpr size_t size = Size;
  static constexpr size_t end = Offset + Size;
  static unsigned char* In(void* record) { return static_cast<unsigned char*>(record) + Offset; }
  static const unsigned char* In(const void* record) {
    return static_cast<const unsigned char*>(record) + Offset;
  }
};

}  // namespace HostRecord

// The host's per-file value: 1 while the plug-in holds a file object, -1 after
// it closed it.
using FileRef = int64_t;

namespace InitRecord {
using initField52 = HostRecord::Field<uint32_t, 52>;
using initField68 = HostRecord::Field<uint32_t, 68>;
using initField72 = HostRecord::Field<uint32_t, 72>;
constexpr size_t minimumSize = initField72::end;
}  // namespace InitRecord

namespace FormatRecord {
using formatType = HostRecord::Field<uint32_t, 0>;
using formatField4 = HostRecord::Field<uint32_t, 4>;
using formatName = HostRecord::Bytes<12, 256>;
using formatShortName = HostRecord::Bytes<268, 32>;
using formatExtensions = HostRecord::Bytes<300, 256>;
using formatField556 = HostRecord::Field<uint32_t, 556>;
using formatSecondType = HostRecord::Field<uint32_t, 560>;
constexpr size_t minimumSize = formatSecondType::end;
}  // namespace FormatRecord

namespace OpenRecord {
using filePath = HostRecord::Field<const char16_t*, 12>;
using privateData = HostRecord::Field<void*, 36>;
constexpr size_t minimumSize = privateData::end;
}  // namespace OpenRecord

namespace FileInfoRecord {
using infoByte0 = HostRecord::Field<uint8_t, 0>;
using infoByte1 = HostRecord::Field<uint8_t, 1>;
// infoByte0 and infoByte1 as the host reads them: one little-endian 16-bit value.
using infoBytes0And1 = HostRecord::Field<uint16_t, 0>;
using infoChannels = HostRecord::Field<uint32_t, 174>;
using infoSampleRate = HostRecord::Field<float, 178>;
using infoSampleType = HostRecord::Field<uint32_t, 182>;
using infoFrames = HostRecord::Field<int64_t, 186>;
using infoField194 = HostRecord::Field<uint32_t, 194>;
using privateData = HostRecord::Field<void*, 198>;
using infoChannelIndex = HostRecord::Field<int32_t, 215>;
using infoByte736 = HostRecord::Field<uint8_t, 736>;
constexpr size_t minimumSize = infoByte736::end;
}  // namespace FileInfoRecord

namespace ImportAudioRecord {
using startFrame = HostRecord::Field<int64_t, 0>;
using frameCount = HostRecord::Field<uint32_t, 8>;
using channelBuffers = HostRecord::Field<float**, 12>;
using privateData = HostRecord::Field<void*, 20>;
constexpr size_t minimumSize = privateData::end;
}  // namespace ImportAudioRecord

namespace TrimCheckRecord {
using privateData = HostRecord::Field<void*, 0>;
constexpr size_t minimumSize = privateData::end;
}  // namespace TrimCheckRecord

namespace TrimSourceRecord {
using sourcePath = HostRecord::Field<const char16_t*, 12>;
constexpr size_t minimumSize = sourcePath::end;
}  // namespace TrimSourceRecord

namespace TrimRecord {
using trimRequested = HostRecord::Field<uint64_t, 0>;
using startFrame = HostRecord::Field<uint32_t, 16>;
using frameCount = HostRecord::Field<uint32_t, 20>;
using destinationPath = HostRecord::Field<const char16_t*, 32>;
constexpr size_t minimumSize = destinationPath::end;
}  // namespace TrimRecord
