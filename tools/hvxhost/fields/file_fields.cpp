/*
 * Builds the list of facts about one file from a finished report. FileFields runs the sections in
 * turn, each appending to the same list, so their order is the order of the text lines and JSON
 * keys. Two states steer the choices: an empty report.error means the plug-in read the file, and
 * the main JSON figures then come from its FileInfo, otherwise from the file's header or as null.
 * The matching text rows go by report.imported instead, so a report with both an import and an
 * error still shows the plug-in's figures there.
 */
#include "tools/hvxhost/fields/file_fields.h"

#include "tools/hvxhost/fields/chunk_fields.h"
#include "aiff/aiff_layout.h"
#include "aiff/compression.h"
#include "tools/hvxhost/tags/mac_roman.h"
#include "tools/hvxhost/text/json_name.h"
#include "tools/hvxhost/text/names.h"
#include "tools/hvxhost/text/path_text.h"

#include <cmath>
#include <cstdio>

namespace hvxhost {

namespace {

using Json = nlohmann::ordered_json;
using Lines = std::vector<std::string>;

// snprintf cuts the text at 63 characters, so a huge value cannot overrun the buffer.
std::string Fixed(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

// Silence has no finite level in decibels, so it is worded here and not left to printf's spelling
// of infinity.
std::string Decibels(double amplitude) {
  const double db = ToDecibels(amplitude);
  return std::isfinite(db) ? Fixed(db, 2) + " dBFS" : "-inf dBFS";
}

// JSON has no infinity or NaN; such values become null.
Json Number(double value) { return std::isfinite(value) ? Json(value) : Json(nullptr); }

// Both arguments are evaluated before the call, so callers pass value_or(...) and do not
// dereference an optional that may be empty.
template <typename T>
Json Or(bool present, const T& value) {
  return present ? Json(value) : Json(nullptr);
}

// The lines are built even when they are then dropped, so the expressions passed in must be valid
// in both cases.
Lines If(bool present, Lines lines) { return present ? lines : Lines(); }

// An empty name stands for a form type that is neither of the two; FormatFields tests for it to
// leave out the format row.
std::string FormatName(const FileHeader& header) {
  if (header.formType == aiff::kAiff) return "AIFF";
  if (header.formType == aiff::kAifc) return "AIFF-C";
  return "";
}

// The compression type an AIFF-C file is read with; none for AIFF.
std::optional<uint32_t> Compression(const FileHeader& header) {
  // Needs the COMM chunk, which is where an AIFF-C file names its type. A type of 0 is taken as
  // kNone, uncompressed.
  if (header.formType != aiff::kAifc || !header.hasCommon) return std::nullopt;
  return header.compression != 0 ? header.compression : aiff::kNone;
}

const char* TextLabel(const std::string& id) {
  if (id == "NAME") return "name";
  if (id == "AUTH") return "author";
  if (id == "(c) ") return "copyright";
  return "annotation";
}

// Text from the file: Mac Roman where it is not UTF-8, as older Mac writers
// stored it.
std::string Quoted(const std::string& text) { return "\"" + Printable(TextAsUtf8(text)) + "\""; }
std::string Decoded(const std::string& text) { return TextAsUtf8(text); }

// Relies on MacTimeStamp putting a ten-character date, then one separator, then the time: position
// 10 is that separator, which becomes the "T".
std::string IsoTime(uint32_t stamp) {
  std::string text = MacTimeStamp(stamp);
  text[10] = 'T';
  return text + "Z";
}

// Without a positive rate the result is 0, which avoids a division by zero; 96000 frames at 48000
// Hz give 2 seconds. It uses the plug-in's rate, so it suits only files that were imported.
double Seconds(const FileReport& report, uint64_t frames) {
  return report.info.sampleRate > 0.0f ? static_cast<double>(frames) / report.info.sampleRate : 0.0;
}

void FormatFields(const FileReport& report, FieldList& list) {
  const FileHeader& header = report.header;
  Json path;
  PutName(path, "path", report.path);
  list.Merge(path);
  // The empty line sets each file's block apart from the text above it.
  list.Text({"", ShowPathText(report.path)});
  list.Add("fileSize", Or(report.fileSize.has_value(), report.fileSize.value_or(0)),
           If(report.fileSize.has_value(),
              {Row("file size", std::to_string(report.fileSize.value_or(0)) + " bytes")}));
  const auto compression = Compression(header);
  list.Add("format", FormatName(header),
           If(!FormatName(header).empty(),
              {Row("format", FormatName(header) +
                                 (compression ? ", compression " + DescribeCompression(*compression)
                                              : ""))}));
  list.Add("compression", Or(compression.has_value(), FourCharCode(compression.value_or(0))));
  list.Add("compressionName",
           Or(compression.has_value(), aiff::CompressionName(compression.value_or(0))));
  const std::string& stored = header.storedCompressionName;
  // The row appears only where the file's own wording differs from the usual name, so that common
  // files do not show the same name twice. JSON holds the stored name either way.
  list.Add("storedCompressionName", Or(compression.has_value(), Utf8Text(stored)),
           If(!FormatName(header).empty() && !stored.empty() &&
                  stored != aiff::CompressionName(compression.value_or(0)),
              {Row("named", "\"" + Printable(stored) + "\" in the file")}));
}

// The rate a refused file's header gives, where it is one.
std::optional<double> HeaderRate(const FileHeader& header) {
  // Lets through only a finite rate above zero, so callers can divide by it and need only check
  // that there is one.
  if (!header.hasCommon || !std::isfinite(header.sampleRate) || !(header.sampleRate > 0.0)) {
    return std::nullopt;
  }
  return header.sampleRate;
}

// What the plug-in reports of a file it reads; of one it refuses, what its
// header says, as scan shows it.
void PluginFields(const FileReport& report, FieldList& list) {
  const FileHeader& header = report.header;
  const FileInfo& info = report.info;
  const bool read = report.error.empty();
  if (!read) {
    list.Add("error", report.error, {Row("refused", WithoutPath(report.error, report.path))});
    list.Add("result", Or(report.result.has_value(), DescribeResult(report.result.value_or(0))));
  }
  // True where the plug-in gave no figures but the header has some. Rows below have three cases:
  // the plug-in's figure, the header's, or none.
  const bool stored = !report.imported && header.hasCommon;
  std::string channels = std::to_string(info.channels);
  // Where the plug-in delivers fewer channels at once than the file has, say 2 of 6, the row says
  // that they are read one at a time.
  if (report.deliveredTogether < info.channels) {
    channels += " (the plug-in delivers " + std::to_string(report.deliveredTogether) +
                " together; read one at a time)";
  }
  list.Add("channels", read ? Json(info.channels) : Or(header.hasCommon, header.channels),
           report.imported ? Lines{Row("channels", channels)}
           : stored        ? Lines{Row("channels", std::to_string(header.channels))}
                           : Lines{});
  if (read) list.Add("deliveredTogether", report.deliveredTogether);
  const std::optional<double> headerRate = HeaderRate(header);
  list.Add("sampleRate",
           read ? Number(info.sampleRate) : Or(headerRate.has_value(), headerRate.value_or(0)));
  list.Text(report.imported ? Lines{Row("sample rate", ShortNumber(info.sampleRate) + " Hz")}
            : stored && headerRate
                ? Lines{Row("sample rate", ShortNumber(static_cast<float>(*headerRate)) + " Hz")}
                : Lines{});
  list.Add(
      "bits", Or(header.hasCommon, header.sampleSize),
      If(header.hasCommon, {Row("stored width", std::to_string(header.sampleSize) + " bits")}));
  // The header has no counterpart to the delivered sample type, so a refused file goes without
  // these keys and does not get null.
  if (read) {
    list.Add("sampleType", SampleTypeName(info.sampleType));
    list.Add("sampleTypeValue", info.sampleType);
  }
  list.Text(If(report.imported, {Row("sample type", std::string(SampleTypeName(info.sampleType)) +
                                                        " (" + std::to_string(info.sampleType) +
                                                        "), as the plug-in delivers it")}));
  // A packed format's COMM counts packets: its frames are theirs.
  const CommCount& count = header.count;
  const bool known = header.hasCommon && count.known();
  // Three wordings: packets of unknown length, plain frames, or both figures. With 1000 packets of
  // 64 frames the row reads "64000 (COMM counts 1000 packets of 64 frames)".
  const std::string counted =
      !count.known() ? "not known: COMM counts " + std::to_string(count.stored) +
                           " packets, of as many frames as its 'wave' chunk says"
      : count.perCount == 1
          ? std::to_string(header.frames)
          : std::to_string(header.frames) + " (COMM counts " + std::to_string(count.stored) +
                " packets of " + std::to_string(count.perCount) + " frames)";
  list.Add("frames", read ? Json(info.frames) : Or(known, header.frames),
           report.imported ? Lines{Row("frames", std::to_string(info.frames))}
           : stored        ? Lines{Row("frames", counted)}
                           : Lines{});
  // A negative count is raised to 0 first; cast to unsigned as it is, it would become an enormous
  // duration.
  const auto frames = static_cast<uint64_t>(std::max<int64_t>(info.frames, 0));
  std::optional<double> seconds;
  if (read) seconds = Seconds(report, frames);
  // For a refused file the duration needs both a usable rate and a known frame count from the
  // header; lacking either, it stays null.
  if (!read && headerRate && known) seconds = static_cast<double>(header.frames) / *headerRate;
  list.Add("durationSeconds", seconds ? Number(*seconds) : Json(nullptr));
  list.Add("duration", seconds ? Json(ClockTime(*seconds)) : Json(nullptr));
  list.Text(
      report.imported ? Lines{Row("duration", ClockTime(Seconds(report, frames)) + " = " +
                                                  std::to_string(info.frames) + " samples")}
      : stored && headerRate && known
          ? Lines{Row("duration", ClockTime(static_cast<double>(header.frames) / *headerRate) +
                                      " = " + std::to_string(header.frames) + " samples")}
          : Lines{});
}

void VerdictFields(const FileReport& report, FieldList& list) {
  const bool truncated = report.judgement.verdict == Verdict::Truncated;
  list.Add("verdict", VerdictName(report.judgement.verdict));
  // JSON gives the reason for any verdict; the text look shows it only for a truncated file.
  list.Add("reason", report.judgement.reason, If(truncated, {"  " + report.judgement.reason}));
  list.Add("truncated", truncated);
  // Present only for a truncated file, so readers must not count on this key.
  if (truncated) list.Add("framesPresent", report.header.framesPresent);
  Lines warnings;
  for (const HeaderWarning& warning : report.headerWarnings) {
    warnings.push_back(Row("warning", warning.text));
  }
  list.Add("headerWarnings", ToJson(report.headerWarnings), warnings);
}

void TextFields(const FileReport& report, FieldList& list) {
  const AiffMetadata& m = report.metadata;
  Json texts = Json::array();
  Lines textLines;
  for (const TextChunk& text : m.texts) {
    // JSON gets the text converted to UTF-8 but not made printable, since the JSON writer escapes
    // control characters itself. The conversion is needed: nlohmann's dump throws by default on
    // bytes that are not UTF-8.
    texts.push_back({{"chunk", text.id}, {"text", Decoded(text.text)}});
    textLines.push_back(Row(TextLabel(text.id), Quoted(text.text)));
  }
  list.Add("texts", texts, textLines);
  Json comments = Json::array();
  Lines commentLines;
  for (const Comment& comment : m.comments) {
    // A time stamp of 0 is a writer's "no time", not 1904-01-01.
    const bool timed = comment.timeStamp != 0;
    // An unset time is null here, while timeStamp beside it keeps the raw number. Marker 0
    // likewise stays in JSON but is left out of the row.
    comments.push_back({{"time", timed ? Json(IsoTime(comment.timeStamp)) : Json(nullptr)},
                        {"timeStamp", comment.timeStamp},
                        {"marker", comment.marker},
                        {"text", Decoded(comment.text)}});
    commentLines.push_back(Row(
        "comment",
        (timed ? MacTimeStamp(comment.timeStamp) + " UTC" : std::string("no time")) +
            (comment.marker != 0 ? ", marker " + std::to_string(comment.marker) : std::string()) +
            ": " + Quoted(comment.text)));
  }
  list.Add("comments", comments, commentLines);
  Json markers = Json::array();
  Lines markerLines;
  for (const Marker& marker : m.markers) {
    markers.push_back(
        {{"id", marker.id}, {"position", marker.position}, {"name", Decoded(marker.name)}});
    // The time in brackets needs the plug-in's sample rate, so a file that was not imported shows
    // the frame position alone.
    markerLines.push_back(
        "  marker " + std::to_string(marker.id) + "     frame " + std::to_string(marker.position) +
        (report.imported ? " (" + ClockTime(Seconds(report, marker.position)) + ")" : "") + ": " +
        Quoted(marker.name));
  }
  list.Add("markers", markers, markerLines);
}

void LevelsAndChunks(const FileReport& report, const InfoOptions& options, FieldList& list) {
  Json levels = Json::array();
  Lines levelLines;
  for (size_t c = 0; c < report.levels.size(); ++c) {
    const ChannelLevel& level = report.levels[c];
    levels.push_back({{"peak", Number(level.peak)},
                      {"peakDbfs", Number(ToDecibels(level.peak))},
                      {"rms", Number(level.rms)},
                      {"rmsDbfs", Number(ToDecibels(level.rms))}});
    // Channels are numbered from 1, and from 10 on one space fewer follows, so the peaks line up
    // for up to 99 channels.
    levelLines.push_back("  channel " + std::to_string(c + 1) + (c + 1 < 10 ? "    " : "   ") +
                         "peak " + Decibels(level.peak) + " (" + Fixed(level.peak, 6) + ")   RMS " +
                         Decibels(level.rms) + " (" + Fixed(level.rms, 6) + ")");
  }
  // The key is written only when levels were asked for and the file was read without error.
  // Otherwise levels already measured, if there are any, appear as text lines only.
  if (options.levels && report.error.empty()) {
    list.Add("levels", levels, levelLines);
  } else {
    list.Text(levelLines);
  }
  const AiffMetadata& m = report.metadata;
  if (options.chunks) {
    Json chunks = Json::array();
    Lines lines;
    // The heading is left out when no chunk is listed, though the JSON key is still added with an
    // empty array.
    if (!m.chunks.empty()) lines.push_back("  chunks       id          offset        size");
    for (const ChunkEntry& chunk : m.chunks) {
      chunks.push_back({{"id", chunk.id}, {"offset", chunk.offset}, {"size", chunk.size}});
      char line[96];
      // The casts make the arguments match %llu and %lu whatever the fields' own types are; a
      // mismatch in a variadic call is undefined.
      std::snprintf(line, sizeof line, "               '%s'  %10llu  %10lu", chunk.id.c_str(),
                    static_cast<unsigned long long>(chunk.offset),
                    static_cast<unsigned long>(chunk.size));
      lines.push_back(line);
    }
    list.Add("chunks", chunks, lines);
  }
  Lines notes;
  for (const std::string& note : m.notes) notes.push_back(Row("note", Printable(note)));
  // JSON takes the notes as they are; only the text rows are made printable.
  list.Add("notes", m.notes, notes);
}

}  // namespace

// No section reads back what another added, so moving a call changes only the order of the output.
FieldList FileFields(const FileReport& report, const InfoOptions& options) {
  FieldList list;
  FormatFields(report, list);
  PluginFields(report, list);
  VerdictFields(report, list);
  TextFields(report, list);
  InstrumentField(report.metadata, list);
  Id3Chunk(report.metadata, report.id3, list);
  LevelsAndChunks(report, options, list);
  return list;
}

}  // namespace hvxhost
