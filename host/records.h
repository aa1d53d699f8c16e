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
static_assert(std::endian::native == std::endian::little,
              "host records hold little-endian integers");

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

// Ownership, for every record below: the host owns the record's bytes and
// hands the plug-in a pointer that is valid for the one call it is passed to;
// the plug-in keeps no pointer into a record after the call returns. Every
// call comes on the host's thread, one at a time per file. "reads" and
// "writes" say which side sets a field; the plug-in touches no byte that is
// not listed here.

// The host's per-file value, passed by pointer to OpenFile, CloseFile and
// DisposePrivateData; the host owns it. The plug-in writes 1 while it holds
// a file object, -1 after it closed it.
using FileRef = int64_t;

// Init, param1. The plug-in writes three host-defined words.
namespace InitRecord {
using initField52 = HostRecord::Field<uint32_t, 52>;  // written: 5
using initField68 = HostRecord::Field<uint32_t, 68>;  // written: 1
using initField72 = HostRecord::Field<uint32_t, 72>;  // written: 1
constexpr size_t minimumSize = initField72::end;
}  // namespace InitRecord

// DescribeFormat, param2, for format index 0 (the only one). Written whole
// on success; untouched when the call fails before writing.
namespace FormatRecord {
using formatType = HostRecord::Field<uint32_t, 0>;    // written: "AIFF" as a 32-bit code
using formatField4 = HostRecord::Field<uint32_t, 4>;  // written: 0xE004
// Written: the localized name, NUL-terminated, cut to fit 255 bytes of text.
using formatName = HostRecord::Bytes<12, 256>;
// Written: the localized short name, NUL-terminated, at most 31 bytes of text.
using formatShortName = HostRecord::Bytes<268, 32>;
// Written: the extension list of the library's resource, NUL-separated and
// ended by an empty name; left as the host set it without that resource.
using formatExtensions = HostRecord::Bytes<300, 256>;
using formatField556 = HostRecord::Field<uint32_t, 556>;    // written: 1
using formatSecondType = HostRecord::Field<uint32_t, 560>;  // written: "AIFC" as a 32-bit code
constexpr size_t minimumSize = formatSecondType::end;
}  // namespace FormatRecord

// OpenFile, param2.
namespace OpenRecord {
// Read: the file's path, NUL-terminated UTF-16, owned by the host and valid
// during the call only; the plug-in copies it.
using filePath = HostRecord::Field<const char16_t*, 12>;
// Read and written: null for a new file, else the ImporterPrivateData of an
// earlier open of it. Written with the private data the plug-in made, which
// the plug-in owns until DisposePrivateData; the host keeps only its address.
using privateData = HostRecord::Field<void*, 36>;
constexpr size_t minimumSize = privateData::end;
}  // namespace OpenRecord

// GetFileInfo, param2.
namespace FileInfoRecord {
using infoByte0 = HostRecord::Field<uint8_t, 0>;  // written: 0, once the header was read
using infoByte1 = HostRecord::Field<uint8_t, 1>;  // written: 1, once the header was read
// infoByte0 and infoByte1 as the host reads them: one little-endian 16-bit value.
using infoBytes0And1 = HostRecord::Field<uint16_t, 0>;
// Written: channels delivered per request, 1 to 6 (1 when the host takes the
// channels one at a time).
using infoChannels = HostRecord::Field<uint32_t, 174>;
// Written, also before some failures: frames per second, any float value.
using infoSampleRate = HostRecord::Field<float, 178>;
// Written: the SampleType of the stored samples (1, 8, 9, 10, 11 or 14).
using infoSampleType = HostRecord::Field<uint32_t, 182>;
// Written: frames in the file, 0 to 2^32 - 1.
using infoFrames = HostRecord::Field<int64_t, 186>;
using infoField194 = HostRecord::Field<uint32_t, 194>;  // written: 0
// Read: the file's ImporterPrivateData, as OpenFile left it.
using privateData = HostRecord::Field<void*, 198>;
// Read: the stored channel asked for when the host takes the channels one at
// a time; any value, one outside the stored channels is delivered silent.
using infoChannelIndex = HostRecord::Field<int32_t, 215>;
using infoByte736 = HostRecord::Field<uint8_t, 736>;  // written: 1, by every call on an open file
constexpr size_t minimumSize = infoByte736::end;
}  // namespace FileInfoRecord

// ImportAudio, ResetSequentialAudio and ReadSequentialAudio, param2.
namespace ImportAudioRecord {
// Read: the first frame; negative continues where the last request ended.
// ReadSequentialAudio writes it with the frame it starts from (0 or more).
using startFrame = HostRecord::Field<int64_t, 0>;
// Read: frames wanted, any 32-bit count; frames past the end are silent.
using frameCount = HostRecord::Field<uint32_t, 8>;
// Read: infoChannels pointers, each to frameCount floats, owned by the host;
// the plug-in writes the floats during the call and keeps no pointer.
using channelBuffers = HostRecord::Field<float**, 12>;
// Read: the file's ImporterPrivateData.
using privateData = HostRecord::Field<void*, 20>;
constexpr size_t minimumSize = privateData::end;
}  // namespace ImportAudioRecord

// CheckTrim, param1.
namespace TrimCheckRecord {
using privateData = HostRecord::Field<void*, 0>;  // read: the file's ImporterPrivateData, or null
constexpr size_t minimumSize = privateData::end;
}  // namespace TrimCheckRecord

// TrimFile, param1.
namespace TrimSourceRecord {
// Read: the source's path, NUL-terminated UTF-16, valid during the call.
using sourcePath = HostRecord::Field<const char16_t*, 12>;
constexpr size_t minimumSize = sourcePath::end;
}  // namespace TrimSourceRecord

// TrimFile, param2. Read only.
namespace TrimRecord {
using trimRequested = HostRecord::Field<uint64_t, 0>;  // 0: nothing to do
using startFrame = HostRecord::Field<uint32_t, 16>;    // first source frame copied
using frameCount = HostRecord::Field<uint32_t, 20>;    // frames copied, any 32-bit count
// The new file's path, NUL-terminated UTF-16, valid during the call.
using destinationPath = HostRecord::Field<const char16_t*, 32>;
constexpr size_t minimumSize = destinationPath::end;
}  // namespace TrimRecord
