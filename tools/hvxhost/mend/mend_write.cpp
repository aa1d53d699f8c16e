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

// The bytes of a COMM chunk that its fields and compression name take at
// most; the rest of a larger one is copied as it is.
constexpr uint64_t kCommFieldBytes = aiff::comm::kPlainCkSize + 4 + 256;

// The COMM chunk's first bytes for the copy: the source's with the new frame
// count, and where the sample format changes, its new width, type and name
// (and then all of it).
Bytes CommData(std::istream& source, const MendPlan& plan) {
  const SurveyChunk& comm = plan.survey.chunks[*plan.survey.comm];
  Bytes data = ReadBytes(source, comm.dataStart(), std::min(comm.held, kCommFieldBytes));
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
      const bool renamed = plan.sound.compressionType != survey.common.compressionType;
      const uint64_t size = renamed ? data.size() : chunk.held;
      WriteHeader(out, chunk.id, static_cast<uint32_t>(size));
      Write(out, data);
      if (!renamed) CopyBytes(source, chunk.dataStart() + data.size(), size - data.size(), out);
      WritePad(out, size);
      written += 8 + size + (size & 1u);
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
  // Bytes after a right FORM chunk stay after the copy's, as they are.
  CopyBytes(source, survey.fileSize - plan.afterForm, plan.afterForm, out);
  Bytes size(4);
  putBe32(size.data(), static_cast<uint32_t>(written - 8));
  out.seekp(aiff::form::kCkSize);
  Write(out, size);
}

}  // namespace hvxhost
