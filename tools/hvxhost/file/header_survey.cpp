/*
 * Gathers what the file's chunks say into one HeaderSurvey, which the host's view and the warnings
 * draw on. The host's walk runs first because the writer's walk takes it as input; the COMM and
 * SSND are then decoded from the writer's chunks, and the warnings come last, as they compare
 * those figures. Bytes that do not start with a whole FORM header give a survey with nothing but
 * the file size.
 */
#include "tools/hvxhost/file/header_survey.h"

#include "aiff/aiff_layout.h"
#include "aiff/big_endian.h"
#include "tools/hvxhost/file/header_warnings.h"

#include <algorithm>

namespace hvxhost {

// The byte helpers and names of the chunk layer.
using namespace aiff;

namespace {

void DecodeChunks(ByteSource& source, HeaderSurvey& survey) {
  for (size_t i = 0; i < survey.chunks.size(); ++i) {
    const SurveyChunk& chunk = survey.chunks[i];
    if (chunk.id == aiff::kComm && !survey.comm) {
      // Set before decoding, so a first COMM with a fault still counts as the first and no later
      // one replaces it.
      survey.comm = i;
      uint8_t image[aiff::comm::kImageSize] = {};
      // Counts the bytes the file holds, not those claimed: a COMM cut after 10 data bytes gives
      // 18.
      const auto count = static_cast<uint32_t>(std::min<uint64_t>(sizeof image, 8 + chunk.held));
      source.Read(chunk.offset, image, count);
      survey.commFault = aiff::DecodeComm(survey.formType, image, count, survey.common);
      if (survey.commFault == aiff::CommFault::None) survey.packets = PacketsOf(survey.common);
    } else if (chunk.id == aiff::kSsnd && !survey.ssnd) {
      survey.ssnd = i;
      uint8_t image[8];
      // With fewer than 8 bytes held, the sound figures stay 0.
      if (chunk.held >= sizeof image &&
          source.Read(chunk.dataStart(), image, sizeof image) == sizeof image) {
        survey.ssndOffset = be32(image);
        survey.ssndBlockSize = be32(image + 4);
        const uint64_t skipped = 8 + uint64_t{survey.ssndOffset};
        survey.soundStart = chunk.dataStart() + skipped;
        // With 1000 bytes held and an offset of 16, 24 are skipped and 976 are sound; an offset
        // past the data gives 0 instead of wrapping.
        survey.soundBytes = chunk.held > skipped ? chunk.held - skipped : 0;
      }
    }
  }
  // Waits for the end of the loop because SSND may stand before COMM. Dividing first drops a part
  // of a packet: 100 bytes in 34-byte packets of 64 frames hold 128 frames.
  if (survey.packets) {
    survey.framesHeld =
        survey.soundBytes / survey.packets->packetBytes * survey.packets->packetFrames;
  }
}

}  // namespace

HeaderSurvey SurveyHeader(ByteSource& source) {
  HeaderSurvey survey;
  survey.fileSize = source.size();
  uint8_t form[aiff::form::kSize];
  if (source.Read(0, form, sizeof form) != sizeof form || be32(form) != aiff::kForm) {
    return survey;
  }
  survey.formType = be32(form + aiff::form::kFormType);
  survey.formSize = be32(form + aiff::form::kCkSize);
  survey.aiff = aiff::IsAiffForm(form, sizeof form);
  HostWalk host = WalkAsHost(source);
  WriterWalk written = WalkAsWritten(source, host);
  survey.hostChunks = std::move(host.chunks);
  survey.chunks = std::move(written.chunks);
  survey.zeroRuns = std::move(written.zeroRuns);
  survey.gaps = std::move(written.gaps);
  survey.trailingAt = written.trailingAt;
  // A FORM of another type is listed, never judged.
  if (!survey.aiff) return survey;
  DecodeChunks(source, survey);
  AddWarnings(source, survey);
  return survey;
}

HeaderSurvey SurveyHeader(std::istream& in, uint64_t fileSize) {
  ByteSource source(in, fileSize);
  return SurveyHeader(source);
}

nlohmann::ordered_json ToJson(const std::vector<HeaderWarning>& warnings) {
  nlohmann::ordered_json json = nlohmann::ordered_json::array();
  for (const HeaderWarning& warning : warnings) {
    json.push_back({{"kind", WarningKindName(warning.kind)}, {"text", warning.text}});
  }
  return json;
}

std::vector<HeaderWarning> HeaderWarningsFromJson(const nlohmann::json& json) {
  std::vector<HeaderWarning> warnings;
  for (const auto& warning : json) {
    const auto kind = WarningKindNamed(warning.at("kind").get<std::string>());
    // A kind of unknown name is dropped, while a missing key makes at() throw.
    if (kind) warnings.push_back({*kind, warning.at("text").get<std::string>()});
  }
  return warnings;
}

}  // namespace hvxhost
