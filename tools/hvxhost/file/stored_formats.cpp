/*
 * Plans and performs the conversion of sound data, driven by two tables: one for what a COMM count
 * stands for, one for how each refused type is laid out and converted. PacketsOf finds the packet
 * layout, PlanSound adds the copy's type, width and conversion, and ConvertSound follows that plan
 * without looking at the COMM again. No state is kept between calls and each packet decodes by
 * itself, so a long file can be converted in runs of whole packets.
 */
#include "tools/hvxhost/file/stored_formats.h"

#include "aiff/aiff_layout.h"
#include "aiff/big_endian.h"

#include <algorithm>
#include <cstring>

namespace hvxhost {

// The byte helpers and names of the chunk layer.
using namespace aiff;

namespace {

constexpr int16_t kImaStep[89] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,   21,    23,
    25,    28,    31,    34,    37,    41,    45,    50,    55,    60,    66,   73,    80,
    88,    97,    107,   118,   130,   143,   157,   173,   190,   209,   230,  253,   279,
    307,   337,   371,   408,   449,   494,   544,   598,   658,   724,   796,  876,   963,
    1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,  2272,  2499,  2749, 3024,  3327,
    3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,  9493, 10442, 11487,
    12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
// Indexed by the whole 4-bit code. The top bit is the sign and leaves the step alone, so the
// second half repeats the first: codes 0 to 3 lower the index by one, 4 to 7 raise it by 2 to 8.
constexpr int kImaIndexAdjust[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};
// An IMA ADPCM packet: 2 bytes of predictor and step index, then 64 samples
// of 4 bits.
constexpr uint32_t kImaPacketBytes = 34;
constexpr uint32_t kImaPacketFrames = 64;
void PutBe16(uint8_t* out, int16_t value) { putBe16(out, static_cast<uint16_t>(value)); }

// One channel's packet: a 9-bit predictor and a 7-bit step index, then 64
// samples of 4 bits, the low nibble first; written every `stride` bytes.
void DecodeImaPacket(const uint8_t* packet, uint8_t* out, uint32_t stride) {
  // Bytes 0x12 0x85 give predictor 0x1280 (4736) and index 5. Seven bits can hold up to 127, hence
  // the cap at 88, the last entry of kImaStep.
  int predictor = static_cast<int16_t>((packet[0] << 8) | (packet[1] & 0x80));
  int index = std::min(packet[1] & 0x7F, 88);
  for (uint32_t k = 0; k < kImaPacketFrames; ++k) {
    const uint8_t byte = packet[2 + k / 2];
    const int code = (k % 2 == 0) ? (byte & 0x0F) : (byte >> 4);
    // Read before the index moves: a code is scaled by the step in force when it arrives, and the
    // new index counts from the next sample on.
    const int step = kImaStep[index];
    index = std::clamp(index + kImaIndexAdjust[code], 0, 88);
    // Each part is shifted on its own because the truncation matters: step 7 with code 5 gives 0 +
    // 1 + 7 = 8, where (2 x 5 + 1) x 7 / 8 would give 9.
    int diff = step >> 3;
    if (code & 1) diff += step >> 2;
    if (code & 2) diff += step >> 1;
    if (code & 4) diff += step;
    if (code & 8) diff = -diff;
    predictor = std::clamp(predictor + diff, -32768, 32767);
    PutBe16(out + size_t{k} * stride, static_cast<int16_t>(predictor));
  }
}

}  // namespace

// The byte is inverted first; its low 4 bits are then the mantissa, the next 3 the shift and the
// top one the sign. 0x84 is added before the shift and taken off after it, so 0xFF gives 132 - 132
// = 0 and 0x00 gives 132 - (252 << 7) = -32124.
int16_t MuLawToLinear(uint8_t byte) {
  const int u = ~byte & 0xFF;
  int t = ((u & 0x0F) << 3) + 0x84;
  t <<= (u & 0x70) >> 4;
  return static_cast<int16_t>((u & 0x80) ? (0x84 - t) : (t - 0x84));
}

// After the XOR a set top bit means positive. The 8 added is half of a 16-wide step, so no byte
// gives zero: 0xD5 gives 8, 0x55 gives -8, and 0x2A gives -((240 + 264) << 6) = -32256.
int16_t ALawToLinear(uint8_t byte) {
  const int a = byte ^ 0x55;
  int t = (a & 0x0F) << 4;
  const int segment = (a & 0x70) >> 4;
  if (segment == 0) {
    t += 8;
  } else {
    t = (t + 0x108) << (segment - 1);
  }
  return static_cast<int16_t>((a & 0x80) ? t : -t);
}

namespace {

// What a mend does with each compression type the plug-in refuses.
struct StoredFormat {
  uint32_t code;
  SoundMend mend;
  uint32_t sampleBytes;   // stored bytes per sample; 0: sampleSize in whole bytes (1 to 4)
  uint32_t packetBytes;   // per channel; 0: one sample
  uint32_t packetFrames;  // frames per packet
  uint32_t copyType;      // the copy's compression type
  int16_t copyBits;       // the copy's sample size; 0: the source's
};

// Matched by exact code, so upper and lower case spellings need a row each.
constexpr StoredFormat kStoredFormats[] = {
    {FourCC("sowt"), SoundMend::SwapBytes, 0, 0, 1, kNone, 0},
    {FourCC("42n1"), SoundMend::SwapBytes, 0, 0, 1, kNone, 0},
    {FourCC("23ni"), SoundMend::SwapBytes, 0, 0, 1, kNone, 0},
    {FourCC("twos"), SoundMend::Relabel, 0, 0, 1, kNone, 0},
    {FourCC("in24"), SoundMend::Relabel, 0, 0, 1, kNone, 0},
    {FourCC("in32"), SoundMend::Relabel, 0, 0, 1, kNone, 0},
    {FourCC("raw "), SoundMend::Unsigned8, 1, 0, 1, kNone, 8},
    {FourCC("ulaw"), SoundMend::MuLaw, 1, 0, 1, kNone, 16},
    {FourCC("ULAW"), SoundMend::MuLaw, 1, 0, 1, kNone, 16},
    {FourCC("alaw"), SoundMend::ALaw, 1, 0, 1, kNone, 16},
    {FourCC("ALAW"), SoundMend::ALaw, 1, 0, 1, kNone, 16},
    {FourCC("ima4"), SoundMend::ImaAdpcm, 0, kImaPacketBytes, kImaPacketFrames, kNone, 16},
    {FourCC("FL32"), SoundMend::Relabel, 4, 0, 1, kFl32, 32},
    {FourCC("fl64"), SoundMend::Float64, 8, 0, 1, kFl32, 32},
    {FourCC("FL64"), SoundMend::Float64, 8, 0, 1, kFl32, 32},
};

const StoredFormat* FindStored(uint32_t code) {
  for (const StoredFormat& format : kStoredFormats) {
    if (format.code == code) return &format;
  }
  return nullptr;
}

// Whole bytes of `sampleSize` bits; 0 beyond the 4 bytes of PCM here.
uint32_t PcmWidth(int16_t sampleSize) {
  // Rounds up: 12 bits take 2 bytes and 24 take 3, while 33 would take 5 and gives 0, which
  // PacketsOf turns into a refusal.
  const uint32_t width = (static_cast<uint32_t>(sampleSize) + 7) / 8;
  return width <= 4 ? width : 0;
}

// The formats whose COMM counts packets, and the frames in each.
struct PacketCount {
  uint32_t code;
  uint32_t frames;       // per packet; 0: as the 'wave' chunk says
  uint32_t packetBytes;  // per channel; 0 where the packet's size varies
  bool framesToo;        // a known writer counts frames instead (libsndfile's GSM)
};

constexpr PacketCount kPacketCounts[] = {
    {FourCC("ima4"), kImaPacketFrames, kImaPacketBytes, false},
    {FourCC("MAC3"), 6, 2, false},
    {FourCC("MAC6"), 6, 1, false},
    {FourCC("GSM "), 160, 33, true},
    {FourCC("Qclp"), 160, 0, false},
    {FourCC("QDMC"), 0, 0, false},
    {FourCC("QDM2"), 0, 0, false},
};

}  // namespace

CommCount CountOf(const aiff::CommChunk& comm, uint64_t soundBytes) {
  CommCount count{comm.numSampleFrames, 1};
  for (const PacketCount& packets : kPacketCounts) {
    if (packets.code != comm.compressionType) continue;
    // A count of packets is never more than the data holds by a packet's
    // frames; a count of frames that much more is one.
    const uint64_t held =
        comm.numChannels > 0 && packets.packetBytes != 0
            ? soundBytes / (uint64_t{packets.packetBytes} * static_cast<uint32_t>(comm.numChannels))
            : 0;
    // In mono GSM, 3300 bytes hold 100 packets: a stored 100 counts packets and stands for 16000
    // frames, while a stored 16000 exceeds 101 and is taken as frames. With less than one packet
    // of data `held` is 0 and the count is taken as packets.
    if (packets.framesToo && held != 0 && count.stored > held + 1) return count;
    count.perCount = packets.frames;
  }
  return count;
}

std::optional<StoredPackets> PacketsOf(const aiff::CommChunk& comm) {
  if (comm.numChannels <= 0 || comm.sampleSize <= 0) return std::nullopt;
  const auto channels = static_cast<uint32_t>(comm.numChannels);
  switch (comm.compression) {
    case Compression::None:
    case Compression::Float32:
      return StoredPackets{comm.frameBytes};
    case Compression::UnknownForm:
      return std::nullopt;
    case Compression::Unsupported:
      break;
  }
  const StoredFormat* format = FindStored(comm.compressionType);
  if (format == nullptr) return std::nullopt;
  const uint32_t sample =
      format->sampleBytes != 0 ? format->sampleBytes : PcmWidth(comm.sampleSize);
  // For 16-bit stereo 'sowt' this is one 2-byte sample, so 4 bytes over both channels for 1 frame;
  // for stereo 'ima4' it is 34 bytes, so 68 for 64 frames.
  const uint32_t packet = format->packetBytes != 0 ? format->packetBytes : sample;
  if (packet == 0) return std::nullopt;
  return StoredPackets{packet * channels, format->packetFrames};
}

std::optional<SoundPlan> PlanSound(uint32_t formType, const aiff::CommChunk& comm) {
  const auto packets = PacketsOf(comm);
  if (!packets) return std::nullopt;
  SoundPlan plan;
  plan.source = *packets;
  plan.formType = formType;
  plan.compressionType = comm.compressionType;
  plan.sampleSize = comm.sampleSize;
  plan.frameBytes = comm.frameBytes;
  if (comm.compression != Compression::Unsupported) return plan;
  // Cannot be null: for an unsupported type PacketsOf gives a layout only after finding this same
  // row.
  const StoredFormat& format = *FindStored(comm.compressionType);
  // 8-bit samples have no byte order to swap; 'raw ' holds 8-bit samples only.
  plan.mend = format.mend == SoundMend::SwapBytes && PcmWidth(comm.sampleSize) == 1
                  ? SoundMend::Relabel
                  : format.mend;
  if (format.mend == SoundMend::Unsigned8 && PcmWidth(comm.sampleSize) != 1) return std::nullopt;
  plan.compressionType = format.copyType;
  plan.compressionName = format.copyType == kFl32 ? "32-bit floating point" : "not compressed";
  plan.sampleSize = format.copyBits != 0 ? format.copyBits : comm.sampleSize;
  // Taken from the copy's width, not the source's: stereo 'ima4' comes in 68-byte packets and
  // leaves in 4-byte frames.
  plan.frameBytes = PcmWidth(plan.sampleSize) * static_cast<uint32_t>(comm.numChannels);
  plan.lossy = format.mend == SoundMend::Float64;
  return plan;
}

const char* SoundMendName(SoundMend mend) {
  switch (mend) {
    case SoundMend::None:
      return "";
    case SoundMend::Relabel:
      return "type renamed";
    case SoundMend::SwapBytes:
      return "little-endian to big-endian";
    case SoundMend::Unsigned8:
      return "unsigned to signed 8-bit";
    case SoundMend::MuLaw:
      return "mu-law to 16-bit";
    case SoundMend::ALaw:
      return "A-law to 16-bit";
    case SoundMend::ImaAdpcm:
      return "IMA ADPCM to 16-bit";
    case SoundMend::Float64:
      return "64-bit to 32-bit float (lossy)";
  }
  return "";
}

void ConvertSound(const SoundPlan& plan, const uint8_t* in, uint64_t packets,
                  std::vector<uint8_t>& out) {
  const uint64_t frames = packets * plan.source.packetFrames;
  const uint64_t inBytes = packets * plan.source.packetBytes;
  // Each call replaces the previous output. `in` must not point into `out`, which may move here
  // and is written while `in` is still being read.
  out.resize(static_cast<size_t>(frames * plan.frameBytes));
  switch (plan.mend) {
    case SoundMend::None:
    case SoundMend::Relabel:
      // The sizes agree because these two mends keep the sample width, so one source packet is one
      // frame of the copy.
      std::memcpy(out.data(), in, static_cast<size_t>(inBytes));
      return;
    case SoundMend::SwapBytes: {
      const uint32_t width = (static_cast<uint32_t>(plan.sampleSize) + 7) / 8;
      for (uint64_t i = 0; i < inBytes; i += width) {
        for (uint32_t b = 0; b < width; ++b) out[i + b] = in[i + width - 1 - b];
      }
      return;
    }
    case SoundMend::Unsigned8:
      for (uint64_t i = 0; i < inBytes; ++i) out[i] = static_cast<uint8_t>(in[i] ^ 0x80);
      return;
    case SoundMend::MuLaw:
      for (uint64_t i = 0; i < inBytes; ++i) PutBe16(&out[2 * i], MuLawToLinear(in[i]));
      return;
    case SoundMend::ALaw:
      for (uint64_t i = 0; i < inBytes; ++i) PutBe16(&out[2 * i], ALawToLinear(in[i]));
      return;
    case SoundMend::ImaAdpcm: {
      // A packet per channel, one after another; the frames interleave them.
      const uint32_t channels = plan.source.packetBytes / kImaPacketBytes;
      for (uint64_t p = 0; p < packets; ++p) {
        for (uint32_t c = 0; c < channels; ++c) {
          // In stereo, packet 1 of channel 1 is read at (1 x 2 + 1) x 34 = 102 and its first
          // sample written at (64 x 2 + 1) x 2 = 258, the next one 4 bytes on.
          DecodeImaPacket(in + (p * channels + c) * kImaPacketBytes,
                          &out[(p * kImaPacketFrames * channels + c) * 2], channels * 2);
        }
      }
      return;
    }
    case SoundMend::Float64:
      for (uint64_t i = 0; i < inBytes / 8; ++i) {
        // Shifting the big-endian bytes in makes the result independent of the host's byte order.
        // 1.0 arrives as 3FF0000000000000 and leaves as 3F800000.
        uint64_t bits = 0;
        for (int b = 0; b < 8; ++b) bits = (bits << 8) | in[i * 8 + b];
        double value = 0;
        std::memcpy(&value, &bits, sizeof value);
        const auto narrow = static_cast<float>(value);
        uint32_t narrowBits = 0;
        std::memcpy(&narrowBits, &narrow, sizeof narrowBits);
        putBe32(&out[i * 4], narrowBits);
      }
      return;
  }
}

}  // namespace hvxhost
