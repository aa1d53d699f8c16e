// hvxhost info: the plug-in's format description and, for each file, what
// the plug-in reports, what the file's header and its other chunks hold, and
// the levels, as text or JSON.
#include "aiff/aiff_layout.h"
#include "aiff/compression.h"
#include "tools/hvxhost/commands/command.h"
#include "tools/hvxhost/reading/header_survey.h"
#include "tools/hvxhost/output/progress.h"
#include "tools/hvxhost/platform/terminal.h"
#include "tools/hvxhost/reading/aiff_metadata.h"
#include "tools/hvxhost/reading/audio_stream.h"
#include "tools/hvxhost/reading/every_channel.h"
#include "tools/hvxhost/reading/file_header.h"
#include "tools/hvxhost/reading/levels.h"
#include "tools/hvxhost/reading/plugin_session.h"
#include "tools/hvxhost/tags/id3_text.h"
#include "tools/hvxhost/tags/mac_roman.h"
#include "tools/hvxhost/reading/verdict.h"
#include "tools/hvxhost/text/errors.h"
#include "tools/hvxhost/text/json_name.h"
#include "tools/hvxhost/text/names.h"
#include "tools/hvxhost/text/path_text.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <optional>

namespace hvxhost {

namespace {

using Json = nlohmann::ordered_json;

constexpr const char* kUsage =
    "usage: hvxhost info [--json] [--chunks] [--no-levels] FILE...\n"
    "The plug-in's format description, then for each file: file size, AIFF or\n"
    "AIFF-C and the compression type, channels, sample rate, stored width in\n"
    "bits, the plug-in's sample type, frames, duration (hh:mm:ss.mmm and in\n"
    "samples), what is inconsistent in the header (frame count against the sound\n"
    "data, FORM size, pad bytes, chunk sizes, duplicate chunks, markers past the\n"
    "end) with what the host imports, the text chunks (NAME, AUTH, (c), ANNO;\n"
    "Mac Roman where not UTF-8), comments (COMT) with their times and markers,\n"
    "markers (MARK), the instrument (INST), the ID3 chunk's text frames by their\n"
    "names (title, artist, album, album artist, composer, genre, year, track,\n"
    "disc, BPM, key, comment, encoder and the rest), whether it holds lyrics,\n"
    "and its pictures (read with TagLib where the build has it),\n"
    "and the peak and RMS level of every channel (a file of more channels than\n"
    "the plug-in delivers together is read one channel at a time; on a terminal\n"
    "a long level scan shows its progress). The plug-in decides what is\n"
    "imported; hvxhost reads the other chunks itself, read-only.\n"
    "A file the plug-in refuses is shown with its header and the reason; the\n"
    "other files are still shown, and the exit status is 1.\n"
    "  --json              one JSON document on standard output\n"
    "  --chunks            also list every chunk with its offset and size\n"
    "  --no-levels         leave out the level scan (the plug-in reads no audio)\n"
    "examples:\n"
    "  hvxhost info take.aif\n"
    "  hvxhost info --chunks --no-levels *.aif\n"
    "  hvxhost info --json take.aif | jq .files[0].markers\n";

struct InfoOptions {
  bool levels = true;
  bool chunks = false;
};

struct FileReport {
  std::string path;  // as given: the system's bytes on POSIX systems, UTF-8 on Windows
  std::optional<uint64_t> fileSize;
  FileHeader header;
  AiffMetadata metadata;
  std::vector<HeaderWarning> headerWarnings;
  std::optional<Id3Text> id3;
  bool imported = false;
  FileInfo info;  // channels: every channel of the file
  uint32_t deliveredTogether = 0;
  std::vector<ChannelLevel> levels;
  std::optional<int32_t> result;  // the plug-in's answer when it refused
  std::string error;              // empty when the plug-in read the file
  Judgement judgement;            // as scan judges the file
};

FileReport Examine(const Plugin& plugin, const std::string& argument, const InfoOptions& options) {
  FileReport report;
  report.path = argument;
  const std::filesystem::path path = PathFromArgument(argument);
  report.header = ReadFileHeader(path);
  report.judgement =
      Judge(report.header, report.header.opened ? ReadAsHost(plugin, path) : HostReading{});
  if (report.header.opened) {
    std::error_code error;
    const uintmax_t size = std::filesystem::file_size(path, error);
    if (!error) report.fileSize = size;
    if (const auto survey = TrySurveyHeader(path)) report.headerWarnings = survey->warnings;
    try {
      report.metadata = ReadAiffMetadata(path);
      if (report.metadata.id3) report.id3 = ReadId3Text(path);
    } catch (const Failure&) {
      // The header's reason already says why the file cannot be read.
    }
  }
  try {
    try {
      EveryChannel file(plugin, path, report.header);
      report.info = file.info();
      report.deliveredTogether = file.deliveredTogether();
      report.imported = true;
      if (!options.levels) return report;
      LevelMeter meter(report.info.channels);
      ReadPlan plan;
      plan.frames = AvailableFrames(report.info, report.header);
      Progress progress(!Quiet() && StandardErrorIsTerminal(), plan.frames, "");
      uint64_t done = 0;
      file.Read(plan, [&](const ChannelBuffers& buffers, uint32_t frames) {
        meter.Add(buffers, frames);
        progress.Update(done += frames);
      });
      report.levels = meter.Levels();
    } catch (const CallFailure& failure) {
      report.result = failure.result;
      throw Explained(failure, report.header);
    } catch (const Failure& failure) {
      throw Explained(failure, report.header);
    }
  } catch (const std::exception& failure) {
    // Whatever goes wrong with one file, the others are still examined.
    report.error = Printable(failure.what());
  }
  return report;
}

std::string Fixed(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

std::string Decibels(double amplitude) {
  const double db = ToDecibels(amplitude);
  return std::isfinite(db) ? Fixed(db, 2) + " dBFS" : "-inf dBFS";
}

Json Number(double value) { return std::isfinite(value) ? Json(value) : Json(nullptr); }

std::string FormatName(const FileHeader& header) {
  if (header.formType == aiff::kAiff) return "AIFF";
  if (header.formType == aiff::kAifc) return "AIFF-C";
  return "";
}

// The compression type an AIFF-C file is read with; none for AIFF.
std::optional<uint32_t> Compression(const FileHeader& header) {
  if (header.formType != aiff::kAifc) return std::nullopt;
  return header.compression != 0 ? header.compression : aiff::kNone;
}

// C4 is MIDI note 60.
std::string NoteName(int note) {
  static const char* const kNames[] = {"C",  "C#", "D",  "D#", "E",  "F",
                                       "F#", "G",  "G#", "A",  "A#", "B"};
  if (note < 0) return "?";
  return std::string(kNames[note % 12]) + std::to_string(note / 12 - 1);
}

const char* PlayMode(int16_t mode) {
  switch (mode) {
    case 0:
      return "none";
    case 1:
      return "forward";
    case 2:
      return "forward and backward";
  }
  return "unknown play mode";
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

std::string IsoTime(uint32_t stamp) {
  std::string text = MacTimeStamp(stamp);
  text[10] = 'T';
  return text + "Z";
}

double Seconds(const FileReport& report, uint64_t frames) {
  return report.info.sampleRate > 0.0f ? static_cast<double>(frames) / report.info.sampleRate : 0.0;
}

void PrintFile(const FileReport& report, const InfoOptions& options) {
  std::ostream& out = std::cout;
  const FileHeader& header = report.header;
  out << "\n" << ShowPathText(report.path) << "\n";
  if (report.fileSize) out << "  file size    " << *report.fileSize << " bytes\n";
  if (!FormatName(header).empty()) {
    out << "  format       " << FormatName(header);
    if (const auto compression = Compression(header)) {
      out << ", compression " << DescribeCompression(*compression);
    }
    out << "\n";
    if (const std::string& stored = header.storedCompressionName;
        !stored.empty() && stored != aiff::CompressionName(Compression(header).value_or(0))) {
      out << "  named        \"" << Printable(stored) << "\" in the file\n";
    }
  }
  if (!report.error.empty()) {
    out << "  refused      " << WithoutPath(report.error, report.path) << "\n";
  }
  const FileInfo& info = report.info;
  if (report.imported) {
    out << "  channels     " << info.channels;
    if (report.deliveredTogether < info.channels) {
      out << " (the plug-in delivers " << report.deliveredTogether
          << " together; read one at a time)";
    }
    out << "\n  sample rate  " << ShortNumber(info.sampleRate) << " Hz\n";
  } else if (header.hasCommon) {
    out << "  channels     " << header.channels << "\n";
  }
  if (header.hasCommon) out << "  stored width " << header.sampleSize << " bits\n";
  if (report.imported) {
    out << "  sample type  " << SampleTypeName(info.sampleType) << " (" << info.sampleType
        << "), as the plug-in delivers it\n"
        << "  frames       " << info.frames << "\n"
        << "  duration     " << ClockTime(Seconds(report, static_cast<uint64_t>(info.frames)))
        << " = " << info.frames << " samples\n";
  } else if (header.hasCommon) {
    out << "  frames       " << header.frames << "\n";
  }
  if (report.judgement.verdict == Verdict::Truncated) {
    out << "  " << report.judgement.reason << "\n";
  }
  for (const HeaderWarning& warning : report.headerWarnings) {
    out << "  warning      " << warning.text << "\n";
  }

  const AiffMetadata& m = report.metadata;
  for (const TextChunk& text : m.texts) {
    out << "  "
        << std::string(TextLabel(text.id)) + std::string(13 - std::strlen(TextLabel(text.id)), ' ')
        << Quoted(text.text) << "\n";
  }
  for (const Comment& comment : m.comments) {
    out << "  comment      " << MacTimeStamp(comment.timeStamp) << " UTC";
    if (comment.marker != 0) out << ", marker " << comment.marker;
    out << ": " << Quoted(comment.text) << "\n";
  }
  for (const Marker& marker : m.markers) {
    out << "  marker " << marker.id << "     frame " << marker.position;
    if (report.imported) out << " (" << ClockTime(Seconds(report, marker.position)) << ")";
    out << ": " << Quoted(marker.name) << "\n";
  }
  if (m.instrument) {
    const Instrument& inst = *m.instrument;
    out << "  instrument   base note " << int{inst.baseNote} << " (" << NoteName(inst.baseNote)
        << "), detune " << int{inst.detune} << " cents, notes " << int{inst.lowNote} << " to "
        << int{inst.highNote} << ", velocities " << int{inst.lowVelocity} << " to "
        << int{inst.highVelocity} << ", gain " << inst.gain << " dB\n";
    for (const auto& [label, loop] : {std::pair{"sustain loop", inst.sustainLoop},
                                      std::pair{"release loop", inst.releaseLoop}}) {
      out << "  " << label << " " << PlayMode(loop.playMode);
      if (loop.playMode != 0) {
        out << ", from marker " << loop.beginMarker << " to marker " << loop.endMarker;
      }
      out << "\n";
    }
  }
  if (m.id3) {
    if (m.id3->held < m.id3->size) {
      out << "  ID3          " << m.id3->held << " bytes at " << m.id3->offset << " (it claims "
          << m.id3->size << ", past the end of the file)";
    } else {
      out << "  ID3          present: " << m.id3->size << " bytes at " << m.id3->offset;
    }
    if (!Id3TextAvailable()) out << " (its text not shown: " << Id3TextUnavailable() << ")";
    out << "\n";
  }
  if (report.id3) {
    const auto line = [&](const std::string& label, const std::string& text) {
      out << "  ID3 " << label << std::string(label.size() < 9 ? 9 - label.size() : 1, ' ') << text
          << "\n";
    };
    for (const Id3Field& field : kId3Fields) {
      const std::string& text = (*report.id3).*field.text;
      if (!text.empty()) line(field.label, "\"" + Printable(text) + "\"");
    }
    if (report.id3->lyrics) line("lyrics", "present");
    for (const Id3Picture& picture : report.id3->pictures) {
      line("picture", picture.type + ", " +
                          (picture.mime.empty() ? "" : Printable(picture.mime) + ", ") +
                          std::to_string(picture.bytes) + " bytes");
    }
    for (const auto& [name, text] : report.id3->other) {
      line(Printable(name), "\"" + Printable(text) + "\"");
    }
  }
  for (size_t c = 0; c < report.levels.size(); ++c) {
    const ChannelLevel& level = report.levels[c];
    out << "  channel " << c + 1 << (c + 1 < 10 ? "    " : "   ") << "peak " << Decibels(level.peak)
        << " (" << Fixed(level.peak, 6) << ")   RMS " << Decibels(level.rms) << " ("
        << Fixed(level.rms, 6) << ")\n";
  }
  if (options.chunks && !m.chunks.empty()) {
    out << "  chunks       id          offset        size\n";
    for (const ChunkEntry& chunk : m.chunks) {
      char line[96];
      std::snprintf(line, sizeof line, "               '%s'  %10llu  %10lu\n", chunk.id.c_str(),
                    static_cast<unsigned long long>(chunk.offset),
                    static_cast<unsigned long>(chunk.size));
      out << line;
    }
  }
  for (const std::string& note : m.notes) out << "  note         " << Printable(note) << "\n";
}

Json FileJson(const FileReport& report, const InfoOptions& options) {
  const FileHeader& header = report.header;
  const AiffMetadata& m = report.metadata;
  Json json;
  PutName(json, "path", report.path);
  json["fileSize"] = report.fileSize ? Json(*report.fileSize) : Json(nullptr);
  json["format"] = FormatName(header);
  const auto compression = Compression(header);
  json["compression"] = compression ? Json(FourCharCode(*compression)) : Json(nullptr);
  json["compressionName"] = compression ? Json(aiff::CompressionName(*compression)) : Json(nullptr);
  json["storedCompressionName"] =
      compression ? Json(Utf8Text(header.storedCompressionName)) : Json(nullptr);
  json["bits"] = header.hasCommon ? Json(header.sampleSize) : Json(nullptr);
  if (!report.error.empty()) {
    json["error"] = report.error;
    json["result"] = report.result ? Json(DescribeResult(*report.result)) : Json(nullptr);
    json["channels"] = header.hasCommon ? Json(header.channels) : Json(nullptr);
    json["frames"] = header.hasCommon ? Json(header.frames) : Json(nullptr);
  } else {
    const FileInfo& info = report.info;
    const auto frames = static_cast<uint64_t>(std::max<int64_t>(info.frames, 0));
    json["channels"] = info.channels;
    json["sampleRate"] = Number(info.sampleRate);
    json["sampleType"] = SampleTypeName(info.sampleType);
    json["sampleTypeValue"] = info.sampleType;
    json["frames"] = info.frames;
    json["durationSeconds"] = Number(Seconds(report, frames));
    json["duration"] = ClockTime(Seconds(report, frames));
    json["deliveredTogether"] = report.deliveredTogether;
  }
  json["headerWarnings"] = ToJson(report.headerWarnings);
  json["verdict"] = VerdictName(report.judgement.verdict);
  json["reason"] = report.judgement.reason;
  json["truncated"] = report.judgement.verdict == Verdict::Truncated;
  if (report.judgement.verdict == Verdict::Truncated) json["framesPresent"] = header.framesPresent;

  Json texts = Json::array();
  for (const TextChunk& text : m.texts) {
    texts.push_back({{"chunk", text.id}, {"text", Decoded(text.text)}});
  }
  json["texts"] = texts;
  Json comments = Json::array();
  for (const Comment& comment : m.comments) {
    comments.push_back({{"time", IsoTime(comment.timeStamp)},
                        {"timeStamp", comment.timeStamp},
                        {"marker", comment.marker},
                        {"text", Decoded(comment.text)}});
  }
  json["comments"] = comments;
  Json markers = Json::array();
  for (const Marker& marker : m.markers) {
    markers.push_back(
        {{"id", marker.id}, {"position", marker.position}, {"name", Decoded(marker.name)}});
  }
  json["markers"] = markers;
  if (m.instrument) {
    const Instrument& inst = *m.instrument;
    const auto loop = [](const Loop& l) {
      return Json{
          {"playMode", l.playMode}, {"beginMarker", l.beginMarker}, {"endMarker", l.endMarker}};
    };
    json["instrument"] = {{"baseNote", inst.baseNote},
                          {"detune", inst.detune},
                          {"lowNote", inst.lowNote},
                          {"highNote", inst.highNote},
                          {"lowVelocity", inst.lowVelocity},
                          {"highVelocity", inst.highVelocity},
                          {"gain", inst.gain},
                          {"sustainLoop", loop(inst.sustainLoop)},
                          {"releaseLoop", loop(inst.releaseLoop)}};
  } else {
    json["instrument"] = nullptr;
  }
  if (m.id3) {
    json["id3"] = {{"offset", m.id3->offset}, {"size", m.id3->size}, {"held", m.id3->held}};
    if (report.id3) {
      json["id3"]["text"] = ToJson(*report.id3);
    } else {
      json["id3"]["text"] = nullptr;
      if (!Id3TextAvailable()) json["id3"]["textUnavailable"] = Id3TextUnavailable();
    }
  } else {
    json["id3"] = nullptr;
  }
  if (options.chunks) {
    Json chunks = Json::array();
    for (const ChunkEntry& chunk : m.chunks) {
      chunks.push_back({{"id", chunk.id}, {"offset", chunk.offset}, {"size", chunk.size}});
    }
    json["chunks"] = chunks;
  }
  json["notes"] = m.notes;
  if (options.levels && report.error.empty()) {
    Json levels = Json::array();
    for (const ChannelLevel& level : report.levels) {
      levels.push_back({{"peak", Number(level.peak)},
                        {"peakDbfs", Number(ToDecibels(level.peak))},
                        {"rms", Number(level.rms)},
                        {"rmsDbfs", Number(ToDecibels(level.rms))}});
    }
    json["levels"] = levels;
  }
  return json;
}

}  // namespace

Json PluginJson(const Plugin& plugin) {
  Json formats = Json::array();
  for (const FormatDescription& format : plugin.formats()) {
    formats.push_back({{"type", FourCharCode(format.type)},
                       {"secondType", FourCharCode(format.secondType)},
                       {"name", Utf8Text(format.name)},
                       {"shortName", Utf8Text(format.shortName)},
                       {"extensions", format.extensions}});
  }
  return {{"plugin", Utf8Text(PathText(plugin.path()))}, {"formats", formats}};
}

void PrintPlugin(std::ostream& out, const Plugin& plugin) {
  out << "plug-in      " << ShowPath(plugin.path()) << "\n";
  for (const FormatDescription& format : plugin.formats()) {
    out << "format       " << FourCharCode(format.type) << " / " << FourCharCode(format.secondType)
        << ": " << Printable(format.name) << " (" << Printable(format.shortName) << ")\n";
    out << "extensions  ";
    for (const std::string& extension : format.extensions) out << " ." << Printable(extension);
    out << "\n";
  }
}

int RunInfo(Arguments args) {
  const auto parsed =
      ParseCommand(args, {{"json", 0, false}, {"chunks", 0, false}, {"no-levels", 0, false}},
                   kUsage, 1, SIZE_MAX);
  if (!parsed) return kSuccess;
  InfoOptions options;
  options.levels = !parsed->Has("no-levels");
  options.chunks = parsed->Has("chunks");
  const Plugin plugin(PluginPath(*parsed));
  std::vector<FileReport> reports;
  int status = kSuccess;
  for (const std::string& path : parsed->positional) {
    reports.push_back(Examine(plugin, path, options));
    if (!reports.back().error.empty()) {
      std::cerr << "hvxhost: " << reports.back().error << "\n";
      status = kFailure;
    }
  }
  if (parsed->Has("json")) {
    Json document = PluginJson(plugin);
    Json files = Json::array();
    for (const FileReport& report : reports) files.push_back(FileJson(report, options));
    document["files"] = files;
    std::cout << document.dump(2) << "\n";
  } else {
    PrintPlugin(std::cout, plugin);
    for (const FileReport& report : reports) PrintFile(report, options);
  }
  return status;
}

}  // namespace hvxhost
