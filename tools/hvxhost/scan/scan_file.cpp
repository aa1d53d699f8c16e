#include "tools/hvxhost/scan/scan_file.h"

#include "aiff/aiff_layout.h"
#include "aiff/compression.h"
#include "tools/hvxhost/host_view/audio_stream.h"
#include "tools/hvxhost/file/survey.h"
#include "tools/hvxhost/host_view/verdict.h"
#include "tools/hvxhost/cli/errors.h"
#include "tools/hvxhost/text/json_name.h"
#include "tools/hvxhost/text/names.h"
#include "tools/hvxhost/text/path_text.h"
#include "tools/hvxhost/verify/compare.h"

#include <cmath>

namespace hvxhost {

namespace {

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
  const FileSurvey survey = SurveyFile(entry.path);
  const FileHeader& header = survey.header;
  TakeHeader(record, header);
  if (header.formType != 0) {
    record.headerWarnings = survey.bytes.warnings;
    if (survey.metadata.id3) record.id3 = ReadId3Text(entry.path);
  }
  HostReading reading;
  if (header.opened) reading = ReadAsHost(plugin, entry.path);
  const Judgement judgement = Judge(header, reading);
  record.verdict = judgement.verdict;
  record.reason = judgement.reason;
  if (!header.opened) return record;
  record.result = reading.result;
  record.selector = reading.selector;
  const FileInfo& info = reading.info;
  if (reading.opened) {
    record.deliveredTogether = info.channels;
    record.sampleRate = info.sampleRate;
    record.sampleType = SampleTypeName(info.sampleType);
    record.frames = info.frames > 0 ? static_cast<uint64_t>(info.frames) : 0;
  } else if (std::isfinite(info.sampleRate) && info.sampleRate > 0.0f) {
    // A refused file's rate, as far as the plug-in read it.
    record.sampleRate = info.sampleRate;
  }
  if (record.verdict != Verdict::Imports) return record;
  if (record.channels && *record.channels > 0 &&
      static_cast<uint32_t>(*record.channels) > *record.deliveredTogether) {
    record.warnings.push_back(std::to_string(*record.channels) + " channels stored, " +
                              std::to_string(*record.deliveredTogether) +
                              " delivered together; a host takes the rest one channel at a time");
  }
  if (options.verify) {
    try {
      bool same = false;
      record.verifyText = VerifyWithLibsndfile(plugin, record.path, options.requestFrames, same);
      record.identical = same;
    } catch (const Failure& failure) {
      record.identical = false;
      record.verifyText = WithoutPath(failure.what(), record.path);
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
  record.verdict = VerdictNamed(json.at("verdict").get<std::string>());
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
