#include "tools/hvxhost/mend/mend_write.h"

#include "aiff/aiff_layout.h"
#include "aiff/big_endian.h"
#include "tools/hvxhost/file/markers.h"

#include <algorithm>

namespace hvxhost {

// The byte helpers and names of the chunk layer.
using namespace aiff;

namespace {

constexpr uint32_t kMark = FourCC("MARK");

void WriteHeader(std::ostream& out, uint32_t id, uint32_t size) {
  Bytes header(8);
  putBe32(header.data(), id);
  putBe32(header.data() + 4, size);
  Write(out, header);
}

void WritePad(std::ostream& out, uint64_t size) {
  if (size & 1u) out.put('\0');
}

// The COMM chunk's data for the copy: the source's bytes with the new frame
// count, and where the sample format changes, its new width, type and name.
Bytes CommData(std::istream& source, const MendPlan& plan) {
  const SurveyChunk& comm = plan.survey.chunks[*plan.survey.comm];
  Bytes data = ReadBytes(source, comm.dataStart(), comm.held);
  putBe32(&data[aiff::comm::kNumSampleFrames - 8], static_cast<uint32_t>(plan.frames));
  if (plan.sound.compressionType == plan.survey.common.compressionType) return data;
  data.resize(aiff::comm::kPlainCkSize);
  putBe16(&data[aiff::comm::kSampleSize - 8], static_cast<uint16_t>(plan.sound.sampleSize));
  data.resize(aiff::comm::kPlainCkSize + 4);
  putBe32(&data[aiff::comm::kPlainCkSize], plan.sound.compressionType);
  const std::string& name = plan.sound.compressionName;
  data.push_back(static_cast<uint8_t>(name.size()));
  data.insert(data.end(), name.begin(), name.end());
  // A Pascal string fills an even count of bytes, its count byte included.
  if ((name.size() + 1) % 2 != 0) data.push_back(0);
  return data;
}

}  // namespace

void WriteMend(std::istream& source, const MendPlan& plan, std::ostream& out) {
  const HeaderSurvey& survey = plan.survey;
  Bytes form(aiff::form::kSize);
  putBe32(form.data(), aiff::kForm);
  putBe32(form.data() + aiff::form::kFormType, plan.sound.formType);
  Write(out, form);
  uint64_t written = form.size();
  for (size_t i = 0; i < survey.chunks.size(); ++i) {
    if (Skipped(plan, i)) continue;
    const SurveyChunk& chunk = survey.chunks[i];
    if (i == *survey.comm) {
      const Bytes data = CommData(source, plan);
      WriteHeader(out, chunk.id, static_cast<uint32_t>(data.size()));
      Write(out, data);
      WritePad(out, data.size());
      written += 8 + data.size() + (data.size() & 1u);
    } else if (i == *survey.ssnd) {
      const uint64_t bytes = plan.frames * plan.sound.frameBytes;
      WriteHeader(out, chunk.id, static_cast<uint32_t>(bytes + 8));
      Write(out, Bytes(8, 0));  // offset and block size
      const uint64_t perPiece = std::max<uint64_t>(1, kPieceBytes / plan.sound.source.packetBytes);
      Bytes converted;
      for (uint64_t p = 0; p < plan.packets; p += perPiece) {
        const uint64_t count = std::min(perPiece, plan.packets - p);
        const Bytes in = ReadBytes(source, survey.soundStart + p * plan.sound.source.packetBytes,
                                   count * plan.sound.source.packetBytes);
        ConvertSound(plan.sound, in.data(), count, converted);
        Write(out, converted);
      }
      WritePad(out, bytes);
      written += 16 + bytes + (bytes & 1u);
    } else {
      WriteHeader(out, chunk.id, static_cast<uint32_t>(chunk.held));
      if (chunk.id == kMark && plan.clampMarkers) {
        // The markers as far as they are walked, the rest as it is.
        Bytes data =
            ReadBytes(source, chunk.dataStart(), std::min<uint64_t>(chunk.held, kMaxMarkBytes));
        ClampMarkers(data, plan.frames);
        Write(out, data);
        CopyBytes(source, chunk.dataStart() + data.size(), chunk.held - data.size(), out);
      } else {
        CopyBytes(source, chunk.dataStart(), chunk.held, out);
      }
      WritePad(out, chunk.held);
      written += 8 + chunk.held + (chunk.held & 1u);
    }
  }
  Bytes size(4);
  putBe32(size.data(), static_cast<uint32_t>(written - 8));
  out.seekp(aiff::form::kCkSize);
  Write(out, size);
}

}  // namespace hvxhost
