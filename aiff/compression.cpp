/*
 * Classifies and names a COMM chunk's compression code, both by a linear search of one constant
 * table, so a code's treatment and its display name come from the same row. DecodeComm asks for
 * the class only once it knows the form type is AIFF-C, and the answer then decides the stored
 * sample width. ParseHeader compares the codes itself, so a changed row here does not alter what
 * it accepts.
 */
#include "aiff/compression.h"

#include "aiff/aiff_layout.h"
#include "aiff/big_endian.h"

namespace aiff {
namespace {

struct KnownCompression {
  // Big-endian value as be32 reads it from the chunk: "fl32" is 0x666C3332, while "FL32" is
  // 0x464C3332.
  uint32_t code;
  const char* name;  // what it is, in UTF-8
  Compression compression;
};

// Codes compare as exact bytes: "fl32" in capitals is another type.
constexpr KnownCompression kCompressions[] = {
    {kNone, "uncompressed", Compression::None},
    {kFl32, "32-bit float", Compression::Float32},
    {FourCC("FL32"), "32-bit float, its code in capitals", Compression::Unsupported},
    {FourCC("fl64"), "64-bit float", Compression::Unsupported},
    {FourCC("FL64"), "64-bit float", Compression::Unsupported},
    {FourCC("ulaw"), "\xC2\xB5-law", Compression::Unsupported},
    {FourCC("ULAW"), "\xC2\xB5-law", Compression::Unsupported},
    {FourCC("alaw"), "A-law", Compression::Unsupported},
    {FourCC("ALAW"), "A-law", Compression::Unsupported},
    {FourCC("sowt"), "little-endian PCM", Compression::Unsupported},
    {FourCC("twos"), "big-endian PCM", Compression::Unsupported},
    {FourCC("in24"), "24-bit PCM", Compression::Unsupported},
    {FourCC("in32"), "32-bit PCM", Compression::Unsupported},
    {FourCC("42n1"), "little-endian 24-bit PCM", Compression::Unsupported},
    {FourCC("23ni"), "little-endian 32-bit PCM", Compression::Unsupported},
    {FourCC("raw "), "unsigned 8-bit PCM", Compression::Unsupported},
    {FourCC("ima4"), "IMA 4:1 ADPCM", Compression::Unsupported},
    {FourCC("MAC3"), "MACE 3:1", Compression::Unsupported},
    {FourCC("MAC6"), "MACE 6:1", Compression::Unsupported},
    {FourCC("GSM "), "GSM 6.10", Compression::Unsupported},
    {FourCC("Qclp"), "Qualcomm PureVoice", Compression::Unsupported},
    {FourCC("QDMC"), "QDesign Music", Compression::Unsupported},
    {FourCC("QDM2"), "QDesign Music 2", Compression::Unsupported},
    {FourCC("DWVW"), "delta width variable word", Compression::Unsupported},
    {FourCC("G722"), "G.722 ADPCM", Compression::Unsupported},
    {FourCC("G726"), "G.726 ADPCM", Compression::Unsupported},
    {FourCC("G728"), "G.728 LD-CELP", Compression::Unsupported},
    {FourCC("ADP4"), "DVI ADPCM 4:1", Compression::Unsupported},
    {FourCC("ACE2"), "ACE 2:1", Compression::Unsupported},
    {FourCC("ACE8"), "ACE 8:1", Compression::Unsupported},
    {FourCC("SDX2"), "3DO square-root delta 2:1", Compression::Unsupported},
    {FourCC("CDX2"), "3DO cube-root delta 2:1", Compression::Unsupported},
    {FourCC("CDX4"), "3DO cube-root delta 4:1", Compression::Unsupported},
};

// What a code outside the table is called, so that no name is ever empty.
constexpr const char* kUnknown = "unknown type";

// The first matching row wins, so a second row with the same code would never be reached. The
// pointer refers to the static table and stays valid for the whole run.
const KnownCompression* Find(uint32_t code) {
  for (const KnownCompression& known : kCompressions) {
    if (known.code == code) return &known;
  }
  return nullptr;
}

}  // namespace

Compression ClassifyCompression(uint32_t code) {
  // Zero has no row, so without this test an 18-byte COMM chunk in an AIFF-C file would come out
  // as Unsupported.
  if (code == 0) return Compression::None;
  const KnownCompression* known = Find(code);
  return known != nullptr ? known->compression : Compression::Unsupported;
}

const char* CompressionName(uint32_t code) {
  // Zero gets no special case here: it is named "unknown type", although ClassifyCompression takes
  // it as None.
  const KnownCompression* known = Find(code);
  return known != nullptr ? known->name : kUnknown;
}

}  // namespace aiff
