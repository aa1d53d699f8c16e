// The sample formats a mend turns into ones the plug-in reads, each written
// to give exactly the numbers libsndfile decodes from the source: byte order
// swapped for little-endian PCM, the sign bit flipped for unsigned 8-bit,
// G.711 mu-law and A-law expanded to 16 bits, Apple IMA ADPCM decoded to 16
// bits, 64-bit float narrowed to 32 (the one step that loses precision).
#pragma once

#include "aiff/comm_chunk.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace hvxhost {

// How the sound data is stored: packets of `packetBytes` bytes that decode
// to `packetFrames` frames (1 for every format but IMA ADPCM).
struct StoredPackets {
  uint32_t packetBytes = 0;
  uint32_t packetFrames = 1;
};

// What a COMM chunk's frame count counts: writers of the packed formats
// (IMA ADPCM, MACE, GSM, PureVoice, QDesign) store the number of packets
// there, each of `perCount` frames; every other format counts frames
// (`perCount` 1). QDesign's packets hold as many frames as its 'wave' chunk
// says, which is not read here: their frames are not known (`perCount` 0).
struct CommCount {
  uint32_t stored = 0;    // numSampleFrames as the chunk holds it
  uint32_t perCount = 1;  // frames each of them stands for; 0: not known
  bool known() const { return perCount != 0; }
  uint64_t frames() const { return uint64_t{stored} * perCount; }
};
// `soundBytes`: the bytes of sample data, which tell a GSM file libsndfile
// wrote (it counts frames) from one that counts packets.
CommCount CountOf(const aiff::CommChunk& comm, uint64_t soundBytes);

// The layout of the samples of a decoded `comm`, by its compression type;
// none for a type nothing here knows.
std::optional<StoredPackets> PacketsOf(const aiff::CommChunk& comm);

enum class SoundMend {
  None,       // the samples are copied as they are
  Relabel,    // the same bytes under the type the plug-in reads ("FL32", "twos", "in32")
  SwapBytes,  // little-endian PCM ("sowt", "42n1", "23ni")
  Unsigned8,  // "raw "
  MuLaw,      // "ulaw", "ULAW"
  ALaw,       // "alaw", "ALAW"
  ImaAdpcm,   // "ima4"
  Float64,    // "fl64", "FL64": lossy
};

struct SoundPlan {
  SoundMend mend = SoundMend::None;
  uint32_t formType = 0;         // of the copy
  uint32_t compressionType = 0;  // of the copy, 0 for plain AIFF
  std::string compressionName;   // of the copy
  int16_t sampleSize = 0;        // of the copy, bits
  uint32_t frameBytes = 0;       // of the copy
  StoredPackets source;          // how the source stores its samples
  bool lossy = false;
};

// How the samples of a file with `comm` become ones the plug-in reads; none
// for a compression nothing here decodes.
std::optional<SoundPlan> PlanSound(uint32_t formType, const aiff::CommChunk& comm);

// A short name of the step for summaries: "little-endian to big-endian".
const char* SoundMendName(SoundMend mend);

// Converts `packets` whole packets of the source at `in` into `out`, which
// the call sizes to packets x packetFrames x plan.frameBytes bytes.
void ConvertSound(const SoundPlan& plan, const uint8_t* in, uint64_t packets,
                  std::vector<uint8_t>& out);

// libsndfile's 16-bit values of one G.711 byte.
int16_t MuLawToLinear(uint8_t byte);
int16_t ALawToLinear(uint8_t byte);

}  // namespace hvxhost
