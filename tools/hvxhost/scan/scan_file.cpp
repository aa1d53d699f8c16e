#include "tools/hvxhost/scan/scan_file.h"

#include "aiff/aiff_layout.h"
#include "aiff/compression.h"
#include "tools/hvxhost/reading/audio_stream.h"
#include "tools/hvxhost/reading/file_header.h"
#include "tools/hvxhost/text/errors.h"
#include "tools/hvxhost/text/json_name.h"
#include "tools/hvxhost/text/names.h"
#include "tools/hvxhost/text/path_text.h"
#include "tools/hvxhost/verify/compare.h"

#include <algorithm>
#include <cmath>

namespace hvxhost {

namespace {

// A host's first look at a file: its opening frames, then its last one.
constexpr uint32_t kProbeFrames = 4096;

constexpr const char* kVerdictNames[] = {"imports", "truncated", "refused", "unreadable"};

void TakeHeader(ScanRecord& record, const FileHeader& header) {
  if (header.formType == aiff::kAiff) record.format = "AIFF";
  if (header.formType == aiff::kAifc) record.format = "AIFF-C";
  if (!header.hasCommon) return;
  record.channels = header.channels;
  record.frames = header.frames;
  record.bits = header.sampleSize;
  if (header.hasSoundData && header.problem.empty()) record.framesPresent = header.framesPresent;
  if (header.formType == aiff::kAifc) {
    // An AIFF-C COMM without a compression type is read as uncompressed.
    const uint32_t type = header.compression != 0 ? header.compression : aiff::kNone;
    record.compression = FourCharCode(type);
    record.compressionName = aiff::CompressionName(type);
    record.storedCompressionName = Utf8Text(header.storedCompressionName);
  }
}

// A Failure's text without the file name it opens with, as it is or as shown.
std::string WithoutSubject(const std::string& text, const std::string& pathText) {
  for (const std::string& subject : {pathText, ShowPathText(pathText)}) {
    const std::string prefix = subject + ": ";
    if (text.rfind(prefix, 0) == 0) return text.substr(prefix.size());
  }
  return text;
}

template <typename T>
void Put(nlohmann::ordered_json& json, const char* key, const std::optional<T>& value) {
  json[key] = value ? nlohmann::ordered_json(*value) : nlohmann::ordered_json(nullptr);
}

template <typename T>
std::optional<T> Take(const nlohmann::json& json, const char* key) {
  const auto found = json.find(key);
  if (found == json.end() || found->is_null()) return std::nullopt;
  return found->get<T>();
}

}  // namespace

const char* VerdictName(Verdict verdict) { return kVerdictNames[static_cast<int>(verdict)]; }

std::optional<double> ScanRecord::DurationSeconds() const {
  if (!frames || !sampleRate || !(*sampleRate > 0.0)) return std::nullopt;
  return static_cast<double>(*frames) / *sampleRate;
}

ScanRecord ScanFile(const Plugin& plugin, const ScanEntry& entry, const ScanOptions& options) {
  ScanRecord record;
  record.path = PathText(entry.path);
  if (!entry.problem.empty()) {
    record.reason = entry.problem;
    return record;
  }
  const FileHeader header = ReadFileHeader(entry.path);
  TakeHeader(record, header);
  if (header.formType != 0) {
    if (const auto survey = TrySurveyHeader(entry.path)) {
      record.headerWarnings = survey->warnings;
      if (HasId3Chunk(*survey)) record.id3 = ReadId3Text(entry.path);
    }
  }
  if (!header.opened) {
    record.reason = header.problem;
    return record;
  }
  record.verdict = Verdict::Imports;
  try {
    ImportedFile file(plugin, entry.path);
    FileInfo info;
    try {
      info = file.GetFileInfo();
    } catch (const CallFailure&) {
      // A refused file's rate, as far as the plug-in read it.
      const float rate = file.info().sampleRate;
      if (std::isfinite(rate) && rate > 0.0f) record.sampleRate = rate;
      throw;
    }
    record.deliveredTogether = info.channels;
    record.sampleRate = info.sampleRate;
    record.sampleType = SampleTypeName(info.sampleType);
    const uint64_t frames = info.frames > 0 ? static_cast<uint64_t>(info.frames) : 0;
    record.frames = frames;
    ChannelBuffers buffers(info.channels, kProbeFrames);
    const auto first = static_cast<uint32_t>(std::min<uint64_t>(frames, kProbeFrames));
    if (first > 0) file.ImportAudio(0, first, buffers.pointers());
    if (frames > first) file.ImportAudio(static_cast<int64_t>(frames - 1), 1, buffers.pointers());
  } catch (const CallFailure& failure) {
    record.verdict = Verdict::Refused;
    record.result = failure.result;
    record.selector = SelectorName(failure.selector);
    record.reason = !header.problem.empty() ? header.problem
                    : header.truncated()    ? header.TruncationText()
                                            : WithoutSubject(failure.what(), record.path);
    // Opened, but in a width it cannot decode: its SampleType says Other.
    if (header.problem.empty() && record.sampleType == "Other") {
      record.reason = std::to_string(header.sampleSize) +
                      "-bit samples, which the plug-in does not decode (it reads 1 to 32 bits)";
    }
  } catch (const Failure& failure) {
    record.verdict = Verdict::Refused;
    record.reason = WithoutSubject(failure.what(), record.path);
  }
  // Opened, but its sound data ends early: a host meets the end mid-way.
  if (header.truncated() && header.problem.empty()) {
    record.verdict = Verdict::Truncated;
    record.reason = header.TruncationText();
    return record;
  }
  if (record.verdict == Verdict::Refused) return record;
  if (record.channels && *record.channels > 0 &&
      static_cast<uint32_t>(*record.channels) > *record.deliveredTogether) {
    record.warnings.push_back(std::to_string(*record.channels) + " channels stored, " +
                              std::to_string(*record.deliveredTogether) +
                              " delivered together; a host takes the rest one channel at a time");
  }
  if (options.verify) {
    try {
      bool same = false;
      record.verifyText =
          VerifyWithLibsndfile(plugin, record.path, options.requestFrames, same);
      record.identical = same;
    } catch (const Failure& failure) {
      record.identical = false;
      record.verifyText = WithoutSubject(failure.what(), record.path);
    }
  }
  return record;
}

nlohmann::ordered_json ToJson(const ScanRecord& record) {
  nlohmann::ordered_json json;
  PutName(json, "path", record.path);
  json["verdict"] = VerdictName(record.verdict);
  json["result"] = record.result ? nlohmann::ordered_json(DescribeResult(*record.result))
                                 : nlohmann::ordered_json(nullptr);
  Put(json, "resultValue", record.result);
  json["selector"] = record.selector;
  json["reason"] = record.reason;
  json["warnings"] = record.warnings;
  json["headerWarnings"] = ToJson(record.headerWarnings);
  json["id3"] = record.id3 ? ToJson(*record.id3) : nlohmann::ordered_json(nullptr);
  json["format"] = record.format;
  Put(json, "channels", record.channels);
  Put(json, "channelsDeliveredTogether", record.deliveredTogether);
  Put(json, "sampleRate", record.sampleRate);
  Put(json, "frames", record.frames);
  Put(json, "framesPresent", record.framesPresent);
  Put(json, "durationSeconds", record.DurationSeconds());
  json["duration"] = record.DurationSeconds() ? ClockTime(*record.DurationSeconds()) : "";
  Put(json, "bits", record.bits);
  json["compression"] = record.compression;
  json["compressionName"] = record.compressionName;
  json["storedCompressionName"] = record.storedCompressionName;
  json["sampleType"] = record.sampleType;
  if (record.identical) {
    json["verify"] = {{"identical", *record.identical}, {"text", record.verifyText}};
  }
  return json;
}

ScanRecord RecordFromJson(const nlohmann::json& json) {
  ScanRecord record;
  record.path = TakeName(json, "path");
  const std::string verdict = json.at("verdict").get<std::string>();
  for (int v = 0; v < 4; ++v) {
    if (verdict == kVerdictNames[v]) record.verdict = static_cast<Verdict>(v);
  }
  record.result = Take<int32_t>(json, "resultValue");
  record.selector = json.at("selector").get<std::string>();
  record.reason = json.at("reason").get<std::string>();
  record.warnings = json.at("warnings").get<std::vector<std::string>>();
  record.headerWarnings = HeaderWarningsFromJson(json.at("headerWarnings"));
  if (const auto id3 = json.find("id3"); id3 != json.end() && !id3->is_null()) {
    record.id3 = Id3TextFromJson(*id3);
  }
  record.format = json.at("format").get<std::string>();
  record.channels = Take<int32_t>(json, "channels");
  record.deliveredTogether = Take<uint32_t>(json, "channelsDeliveredTogether");
  record.sampleRate = Take<double>(json, "sampleRate");
  record.frames = Take<uint64_t>(json, "frames");
  record.framesPresent = Take<uint64_t>(json, "framesPresent");
  record.bits = Take<int32_t>(json, "bits");
  record.compression = json.at("compression").get<std::string>();
  record.compressionName = json.at("compressionName").get<std::string>();
  record.storedCompressionName = json.at("storedCompressionName").get<std::string>();
  record.sampleType = json.at("sampleType").get<std::string>();
  if (const auto verify = json.find("verify"); verify != json.end()) {
    record.identical = verify->at("identical").get<bool>();
    record.verifyText = verify->at("text").get<std::string>();
  }
  return record;
}

}  // namespace hvxhost
