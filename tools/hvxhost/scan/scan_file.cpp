/*
 * Examines one file, by its header and by letting the plug-in read it as a host would, and turns
 * the findings into a record and the record into fields. ScanFile fills the record in steps:
 * header facts, verdict, then the plug-in's own facts, which replace the header's frame count.
 * RecordFields gives each fact its JSON key and value, its CSV column and, for some, a table cell
 * and lines below the row. RecordFromJson reads the same keys back, so a key or type changed on
 * one side must change on the other.
 */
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
#include <cstdio>

namespace hvxhost {

namespace {

// Facts the header does not give stay unset, so that a missing number is never shown as 0. A form
// type that is neither AIFF nor AIFF-C leaves the format empty, and without the common chunk the
// format is all that is taken.
void TakeHeader(ScanRecord& record, const FileHeader& header) {
  if (header.formType == aiff::kAiff) record.format = "AIFF";
  if (header.formType == aiff::kAifc) record.format = "AIFF-C";
  if (!header.hasCommon) return;
  record.channels = header.channels;
  if (header.count.known()) record.frames = header.frames;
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

// --verify: every sample the plug-in delivers against libsndfile's.
void Verify(const Plugin& plugin, const ScanOptions& options, std::optional<uint64_t> present,
            const ReadableFile& file, ScanRecord& record) {
  try {
    bool same = false;
    record.verifyText =
        VerifyWithLibsndfile(plugin, record.path, options.requestFrames, same, "", present, &file);
    record.identical = same;
  } catch (const Failure& failure) {
    // A comparison that cannot be carried out counts as a difference, with its message as the
    // text. The path is cut from the message because the record already carries it.
    record.identical = false;
    record.verifyText = WithoutPath(failure.what(), record.path);
  }
}

// A missing key and a null both give an empty optional; a value of the wrong type throws from get.
template <typename T>
std::optional<T> Take(const nlohmann::json& json, const char* key) {
  const auto found = json.find(key);
  if (found == json.end() || found->is_null()) return std::nullopt;
  return found->get<T>();
}

}  // namespace

std::optional<double> ScanRecord::DurationSeconds() const {
  // Written as !(x > 0) so that NaN is turned away along with zero and negative rates. 88,200
  // frames at 44,100 give 2 seconds, and 0 frames give 0 seconds, not an empty result.
  if (!frames || !sampleRate || !(*sampleRate > 0.0)) return std::nullopt;
  return static_cast<double>(*frames) / *sampleRate;
}

namespace {

// The record of a file opened and surveyed.
void Scan(const Plugin& plugin, const ScanEntry& entry, const ScanOptions& options,
          const ReadableFile& file, const FileSurvey& survey, ScanRecord& record) {
  const FileHeader& header = survey.header;
  // Comes first so that the header's facts stand for a file the plug-in refuses; for one it opens,
  // the frame count is overwritten below.
  TakeHeader(record, header);
  if (header.formType != 0) {
    record.headerWarnings = survey.bytes.warnings;
    if (survey.metadata.id3) record.id3 = ReadId3Text(entry.path);
  }
  HostReading reading;
  // Where the header was not opened the plug-in is not asked, and Judge gets an empty reading
  // beside the header.
  if (header.opened) reading = ReadAsHost(plugin, entry.path, file);
  const Judgement judgement = Judge(header, reading);
  record.verdict = judgement.verdict;
  record.reason = judgement.reason;
  // Leaves result unset, which tells a file the plug-in never saw from one it answered with a
  // result code.
  if (!header.opened) return;
  record.result = reading.result;
  record.selector = reading.selector;
  const FileInfo& info = reading.info;
  if (reading.opened) {
    record.deliveredTogether = info.channels;
    record.sampleRate = info.sampleRate;
    record.sampleType = SampleTypeName(info.sampleType);
    // The plug-in's count replaces the header's. A negative one becomes 0, as the cast alone would
    // turn it into a huge number.
    record.frames = info.frames > 0 ? static_cast<uint64_t>(info.frames) : 0;
  } else if (std::isfinite(info.sampleRate) && info.sampleRate > 0.0f) {
    // A refused file's rate, as far as the plug-in read it.
    record.sampleRate = info.sampleRate;
  }
  // A truncated file is verified as far as its sound data holds frames.
  const bool truncated = record.verdict == Verdict::Truncated;
  // Has to stand before the next return, which ends the work for every verdict but Imports. The
  // frames present are passed on as the limit of the comparison.
  if (options.verify && truncated) Verify(plugin, options, header.framesPresent, file, record);
  if (record.verdict != Verdict::Imports) return;
  // The test for a positive count comes before the cast, which would turn a negative one into a
  // huge number. Reading deliveredTogether relies on Imports being given only where the plug-in
  // opened the file, as only that branch sets it. With 8 channels stored and 2 delivered the note
  // is added; with 2 and 2 it is not.
  if (record.channels && *record.channels > 0 &&
      static_cast<uint32_t>(*record.channels) > *record.deliveredTogether) {
    record.warnings.push_back(std::to_string(*record.channels) + " channels stored, " +
                              std::to_string(*record.deliveredTogether) +
                              " delivered together; a host takes the rest one channel at a time");
  }
  if (options.verify) Verify(plugin, options, std::nullopt, file, record);
}

}  // namespace

ScanRecord ScanFile(const Plugin& plugin, const ScanEntry& entry, const ScanOptions& options,
                    const AlsoOfTheFile& also) {
  ScanRecord record;
  record.path = PathText(entry.path);
  // A problem met before the scan ends it here: the file is not opened, the verdict keeps the
  // record's initial value and the callback is not called.
  if (!entry.problem.empty()) {
    record.reason = entry.problem;
    return record;
  }
  // Opened once: the survey reads it, and so does the plug-in.
  const ReadableFile file(entry.path, FileUse::Read);
  const FileSurvey survey = SurveyFile(file);
  Scan(plugin, entry, options, file, survey, record);
  // Called while the file is still open and after the record is complete, so the callback can read
  // through the same open and look at the verdict.
  if (also) also(file, survey, record);
  return record;
}

namespace {

using Json = nlohmann::ordered_json;

// The table look's columns, in the row's order; "-" where a fact is missing.
enum Place {
  // Cells are placed by these values, not by the order in which the fields are added: the path is
  // the first field and the last column.
  kVerdict,
  kFormat,
  kChannels,
  kRate,
  kBits,
  kCompression,
  kFrames,
  kClock,
  kVerify,
  kFile
};

// The table's lines below a row.
constexpr std::string_view kIndent = "            ";

void Cell(Field& field, Place at, const char* heading, size_t width, bool right,
          const std::string& text) {
  field.table = TableCell{at, heading, width, right, text.empty() ? "-" : text};
}

// A missing value becomes null in JSON and an empty cell in CSV, so neither can be taken for 0.
template <typename T>
Field& OptionalField(FieldList& list, const char* key, const char* column,
                     const std::optional<T>& value) {
  return list.Add(key, value ? Json(*value) : Json(nullptr), column,
                  value ? std::to_string(*value) : std::string());
}

// An empty text stays an empty string in JSON, never null; RecordFromJson counts on that when it
// reads these keys as strings.
Field& TextField(FieldList& list, const char* key, const char* column, const std::string& value) {
  return list.Add(key, value, column, value);
}

// A CSV cell of a list: an item a line, each line ending in LF as a
// spreadsheet breaks a cell's lines; a warning holds "; " and ", " itself.
template <typename Items, typename TextOf>
std::string CellLines(const Items& items, const TextOf& textOf) {
  std::string all;
  // The line break goes in before an item once there is text, so "a" and "b" give two lines with
  // no break after the last.
  for (const auto& item : items) all += (all.empty() ? "" : "\n") + textOf(item);
  return all;
}

template <typename T>
std::string Number(const std::optional<T>& value) {
  return value ? std::to_string(*value) : std::string();
}

// The path, the verdict and why.
void AddVerdictFields(FieldList& list, const ScanRecord& record) {
  Json path;
  // PutName writes the path's JSON and RecordFromJson reads it with TakeName, so the two must stay
  // a pair. CSV and the table each get a text form of their own.
  PutName(path, "path", record.path);
  Cell(list.Add("", path, "path", Utf8Text(record.path)), kFile, "file", 0, false,
       ShowPathText(record.path));
  Cell(TextField(list, "verdict", "verdict", VerdictName(record.verdict)), kVerdict, "verdict", 10,
       false, VerdictName(record.verdict));
  // The result goes out twice, as a description for people and as a number under resultValue. Only
  // the number is read back.
  list.Add("result", record.result ? Json(DescribeResult(*record.result)) : Json(nullptr), "result",
           record.result ? DescribeResult(*record.result) : "");
  OptionalField(list, "resultValue", "result_value", record.result);
  TextField(list, "selector", "selector", record.selector);
  Field& reason = TextField(list, "reason", "reason", record.reason);
  // The line below the row starts with the described result where the plug-in gave one, and holds
  // the reason alone where it did not.
  if (!record.reason.empty()) {
    reason.lines = {std::string(kIndent) +
                    (record.result ? DescribeResult(*record.result) + ": " : std::string()) +
                    record.reason};
  }
  Field& notes = list.Add("warnings", record.warnings, "warnings",
                          CellLines(record.warnings, [](const std::string& w) { return w; }));
  for (const std::string& warning : record.warnings) {
    notes.lines.push_back(std::string(kIndent) + "note: " + warning);
  }
}

// What the header and the plug-in say of the sound.
void AddFormatFields(FieldList& list, const ScanRecord& record) {
  Cell(TextField(list, "format", "format", record.format), kFormat, "format", 6, false,
       record.format);
  Cell(OptionalField(list, "channels", "channels", record.channels), kChannels, "ch", 3, true,
       Number(record.channels));
  OptionalField(list, "channelsDeliveredTogether", "channels_delivered_together",
                record.deliveredTogether);
  // The text is made from the rate as a float, while JSON keeps the double that RecordFromJson
  // reads back.
  const std::string rate =
      record.sampleRate ? ShortNumber(static_cast<float>(*record.sampleRate)) : "";
  // The rate's column holds a rate between whole numbers: "44055.945".
  Cell(list.Add("sampleRate", record.sampleRate ? Json(*record.sampleRate) : Json(nullptr),
                "sample_rate", rate),
       kRate, "rate", 9, true, rate);
  Cell(OptionalField(list, "frames", "frames", record.frames), kFrames, "frames", 11, true,
       Number(record.frames));
  OptionalField(list, "framesPresent", "frames_present", record.framesPresent);
  // Worked out anew from frames and rate each time, so RecordFromJson has no need to read either
  // duration key.
  const auto duration = record.DurationSeconds();
  // Starts empty so that a missing duration gives an empty CSV cell; 2 seconds give "2.000000".
  char seconds[48] = "";
  if (duration) std::snprintf(seconds, sizeof seconds, "%.6f", *duration);
  list.Add("durationSeconds", duration ? Json(*duration) : Json(nullptr), "duration_seconds",
           seconds);
  const std::string clock = duration ? ClockTime(*duration) : "";
  Cell(TextField(list, "duration", "duration", clock), kClock, "duration", 12, false, clock);
  Cell(OptionalField(list, "bits", "bits", record.bits), kBits, "bits", 4, true,
       Number(record.bits));
  Cell(TextField(list, "compression", "compression", record.compression), kCompression,
       "compression", 11, false, record.compression);
  TextField(list, "compressionName", "compression_name", record.compressionName);
  Field& stored = TextField(list, "storedCompressionName", "stored_compression_name",
                            record.storedCompressionName);
  // The stored name gets a line only where it says something other than the usual name of the
  // type. Being free text from the file, it goes through Printable first.
  if (!record.storedCompressionName.empty() &&
      record.storedCompressionName != record.compressionName) {
    stored.lines = {std::string(kIndent) + "compression named \"" +
                    Printable(record.storedCompressionName) + "\" in the file"};
  }
  TextField(list, "sampleType", "sample_type", record.sampleType);
}

// The comparison with libsndfile, the header's warnings and the ID3 chunk.
void AddCheckFields(FieldList& list, const ScanRecord& record, bool verifyColumn) {
  // There are three states: not compared, identical, and different. CSV gives an empty cell,
  // "identical" or the text of the difference; JSON holds the flag and the text together.
  Field& verify = list.Add(record.identical ? "verify" : "",
                           record.identical
                               ? Json{{"identical", *record.identical}, {"text", record.verifyText}}
                               : Json(nullptr),
                           "verify",
                           !record.identical   ? ""
                           : *record.identical ? "identical"
                                               : record.verifyText);
  // Only the table cell depends on the flag. The field itself is added either way, so the CSV
  // columns stay the same with and without verification.
  if (verifyColumn) {
    Cell(verify, kVerify, "verify", 9, false,
         !record.identical   ? ""
         : *record.identical ? "identical"
                             : "DIFFERS");
  }
  if (record.identical && !*record.identical)
    verify.lines = {std::string(kIndent) + record.verifyText};
  Field& header =
      list.Add("headerWarnings", ToJson(record.headerWarnings), "header_warnings",
               CellLines(record.headerWarnings, [](const HeaderWarning& w) { return w.text; }));
  for (const HeaderWarning& warning : record.headerWarnings) {
    header.lines.push_back(std::string(kIndent) + "header: " + warning.text);
  }
  // The kinds go in the same order as the texts of header_warnings, so the two cells can be read
  // side by side.
  list.Add("", nullptr, "header_warning_kinds",
           CellLines(record.headerWarnings,
                     [](const HeaderWarning& w) { return std::string(WarningKindName(w.kind)); }));
  // Added without a CSV column or a table cell.
  list.Add("id3", record.id3 ? ToJson(*record.id3) : Json(nullptr));
}

}  // namespace

// The order of these calls is the order of the fields. Headings come from an empty record and rows
// from full ones, so the helpers must add every field for every record, with an empty value where
// a fact is missing; a field added only sometimes would shift the columns under the heading.
FieldList RecordFields(const ScanRecord& record, bool verifyColumn) {
  FieldList list;
  AddVerdictFields(list, record);
  AddFormatFields(list, record);
  AddCheckFields(list, record, verifyColumn);
  return list;
}

nlohmann::ordered_json ToJson(const ScanRecord& record) { return ToJson(RecordFields(record)); }

// Keys read with at() must be there, or it throws; those read with Take may be missing or null and
// leave the fact unset. Derived texts, such as the described result and the duration, are not
// read.
ScanRecord RecordFromJson(const nlohmann::json& json) {
  ScanRecord record;
  record.path = TakeName(json, "path");
  record.verdict = VerdictNamed(json.at("verdict").get<std::string>());
  record.result = Take<int32_t>(json, "resultValue");
  record.selector = json.at("selector").get<std::string>();
  record.reason = json.at("reason").get<std::string>();
  record.warnings = json.at("warnings").get<std::vector<std::string>>();
  record.headerWarnings = HeaderWarningsFromJson(json.at("headerWarnings"));
  // Both a missing key and a null mean that the file had no ID3 text to show.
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
  // Without this key identical stays unset, which means not compared. Where the key is present it
  // must be an object with both entries, as at() throws on a null.
  if (const auto verify = json.find("verify"); verify != json.end()) {
    record.identical = verify->at("identical").get<bool>();
    record.verifyText = verify->at("text").get<std::string>();
  }
  return record;
}

}  // namespace hvxhost
