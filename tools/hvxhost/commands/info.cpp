// hvxhost info: the plug-in's format description and, for each file, what
// the plug-in reports, what the file's header and its other chunks hold, and
// the levels, as text or JSON.
#include "aiff/aiff_layout.h"
#include "aiff/compression.h"
#include "tools/hvxhost/commands/command.h"
#include "tools/hvxhost/fields/file_fields.h"
#include "tools/hvxhost/fields/json_frame.h"
#include "tools/hvxhost/file/survey.h"
#include "tools/hvxhost/output/progress.h"
#include "tools/hvxhost/platform/terminal.h"
#include "tools/hvxhost/file/aiff_metadata.h"
#include "tools/hvxhost/host_view/audio_stream.h"
#include "tools/hvxhost/host_view/every_channel.h"
#include "tools/hvxhost/file/file_header.h"
#include "tools/hvxhost/host_view/levels.h"
#include "tools/hvxhost/host_view/plugin_session.h"
#include "tools/hvxhost/tags/id3_text.h"
#include "tools/hvxhost/tags/mac_roman.h"
#include "tools/hvxhost/host_view/verdict.h"
#include "tools/hvxhost/cli/errors.h"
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

// Fills the report in stages, so that a file which fails late still shows what was learnt before:
// the header and judgement first, then the survey's warnings and tags, then the format and the
// levels. A failure is told by a non-empty error, which RunInfo prints and turns into the exit
// status.
FileReport Examine(const Plugin& plugin, const std::string& argument, const InfoOptions& options) {
  FileReport report;
  report.path = argument;
  const std::filesystem::path path = PathFromArgument(argument);
  const FileSurvey survey = SurveyFile(path);
  report.header = survey.header;
  // The verdict's session is read on for the levels where it opened.
  std::unique_ptr<ImportedFile> session;
  // The plug-in is asked only where the file itself could be opened; otherwise Judge gets an empty
  // reading beside the header. ReadAsHost hands its open session back through the last argument.
  const HostReading reading =
      report.header.opened ? ReadAsHost(plugin, path, session) : HostReading{};
  report.judgement = Judge(report.header, reading);
  if (report.header.opened) {
    report.fileSize = survey.fileSize;
    report.headerWarnings = survey.bytes.warnings;
    report.metadata = survey.metadata;
    // The tag text needs a reading of its own from the path, so it is done only where the survey
    // found an ID3 chunk.
    if (report.metadata.id3) report.id3 = ReadId3Text(path);
  }
  // A file the plug-in refused as it was opened is told as it answered, not
  // opened again.
  if (!reading.opened && reading.result) {
    // The refusal is kept twice: as the plug-in's own result, and as words made from what it said
    // together with what the header shows.
    report.result = reading.result;
    report.error = Printable(Explained(Failure(reading.said), report.header).what());
    return report;
  }
  // Two levels of try, because a throw inside a handler passes its sibling handlers by and goes
  // outward. The inner handlers add what the header explains, and the outer one turns whatever
  // arrives into the report's error.
  try {
    try {
      // The session moves into the reader here, so nothing below may use it directly.
      EveryChannel file(plugin, path, report.header, std::move(session));
      report.info = file.info();
      report.deliveredTogether = file.deliveredTogether();
      // Set only once the reader was built and gave its format. A level scan that fails afterwards
      // leaves this true, with the error beside it.
      report.imported = true;
      if (!options.levels) return report;
      LevelMeter meter(report.info.channels);
      ReadPlan plan;
      // This count is both what is read and the total of the progress line, so the two agree.
      plan.frames = AvailableFrames(report.info, report.header);
      Progress progress(!Quiet() && StandardErrorIsTerminal(), plan.frames, "");
      uint64_t done = 0;
      file.Read(plan, [&](const ChannelBuffers& buffers, uint32_t frames) {
        meter.Add(buffers, frames);
        // The running total is raised inside the call: deliveries of 4096, 4096 and 1808 frames
        // report 4096, 8192 and 10000.
        progress.Update(done += frames);
      });
      // Taken only after the whole read has returned, so a read that throws leaves no levels of
      // half a file in the report.
      report.levels = meter.Levels();
    } catch (const CallFailure& failure) {
      // Only this kind of failure carries a result to keep. Its handler stands first because
      // handlers are tried in order, and the more general one would not save the result.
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

}  // namespace

Json PluginJson(const Plugin& plugin) {
  // Made an array at once, so that a plug-in without formats gives an empty list and not null.
  Json formats = Json::array();
  for (const FormatDescription& format : plugin.formats()) {
    // The JSON library reads a list made up of pairs that start with a string as an object, so
    // each format becomes one object with these keys, in this order.
    formats.push_back({{"type", FourCharCode(format.type)},
                       {"secondType", FourCharCode(format.secondType)},
                       {"name", Utf8Text(format.name)},
                       {"shortName", Utf8Text(format.shortName)},
                       {"extensions", format.extensions}});
  }
  return {{"plugin", PluginName(plugin.path())}, {"formats", formats}};
}

void PrintPlugin(std::ostream& out, const Plugin& plugin) {
  out << "plug-in      " << ShowPath(plugin.path()) << "\n";
  for (const FormatDescription& format : plugin.formats()) {
    out << "format       " << FourCharCode(format.type) << " / " << FourCharCode(format.secondType)
        << ": " << Printable(format.name) << " (" << Printable(format.shortName) << ")\n";
    // One space shorter than the other labels, since each extension brings its own leading space;
    // the first dot so lands in the same column as the values above.
    out << "extensions  ";
    for (const std::string& extension : format.extensions) out << " ." << Printable(extension);
    out << "\n";
  }
}

// Examines every file before anything goes to standard output. Errors go to standard error as they
// come, so the JSON document stays whole, and a file that failed still has its entry in it.
int RunInfo(Arguments args) {
  const auto parsed =
      ParseCommand(args, {{"json", 0, false}, {"chunks", 0, false}, {"no-levels", 0, false}},
                   kUsage, 1, SIZE_MAX);
  if (!parsed) return kSuccess;
  InfoOptions options;
  options.levels = !parsed->Has("no-levels");
  options.chunks = parsed->Has("chunks");
  // One loaded plug-in serves all the files.
  const Plugin plugin(PluginPath(*parsed));
  std::vector<FileReport> reports;
  int status = kSuccess;
  for (const std::string& path : parsed->positional) {
    reports.push_back(Examine(plugin, path, options));
    if (!reports.back().error.empty()) {
      std::cerr << "hvxhost: " << reports.back().error << "\n";
      // Never set back, so one failed file decides the exit status however many good ones follow.
      status = kFailure;
    }
  }
  if (parsed->Has("json")) {
    Json document = PluginJson(plugin);
    Json files = Json::array();
    for (const FileReport& report : reports) files.push_back(ToJson(FileFields(report, options)));
    // Added last to an ordered object, so the files follow the plug-in and its formats in the
    // output.
    document["files"] = files;
    std::cout << document.dump(2) << "\n";
  } else {
    PrintPlugin(std::cout, plugin);
    for (const FileReport& report : reports) WriteText(std::cout, FileFields(report, options));
  }
  return status;
}

}  // namespace hvxhost
