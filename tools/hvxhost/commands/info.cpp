// hvxhost info: the plug-in's format description and each file's properties
// and levels, as text or JSON.
#include "tools/hvxhost/audio_stream.h"
#include "tools/hvxhost/commands/command.h"
#include "tools/hvxhost/every_channel.h"
#include "tools/hvxhost/errors.h"
#include "tools/hvxhost/file_header.h"
#include "tools/hvxhost/levels.h"
#include "tools/hvxhost/names.h"
#include "tools/hvxhost/path_text.h"
#include "tools/hvxhost/plugin_session.h"

#include <cmath>
#include <cstdio>
#include <iostream>
#include <sstream>

namespace hvxhost {

namespace {

constexpr const char* kUsage =
    "usage: hvxhost info [--json] FILE...\n"
    "The plug-in's format description, then for each file: channels, sample rate,\n"
    "sample type, frames, duration, and the peak and RMS level of each channel\n"
    "(every channel of the file; a file of more channels than the plug-in\n"
    "delivers together is read one channel at a time). A truncated file shows its\n"
    "header and the frames present; levels cover those. A file that cannot be\n"
    "read is reported with the reason, and the others are still shown.\n"
    "  --json              one JSON document on standard output\n";

struct FileReport {
  std::string path;  // printable
  FileInfo info;     // channels: every channel of the file
  uint32_t deliveredTogether = 0;
  FileHeader header;
  std::vector<ChannelLevel> levels;
  std::string error;  // empty when the file was read
};

FileReport Examine(const Plugin& plugin, const std::string& argument) {
  FileReport report;
  report.path = Printable(argument);
  try {
    const std::filesystem::path path = PathFromArgument(argument);
    report.header = ReadFileHeader(path);
    try {
      EveryChannel file(plugin, path, report.header);
      report.info = file.info();
      report.deliveredTogether = file.deliveredTogether();
      LevelMeter meter(report.info.channels);
      ReadPlan plan;
      plan.frames = AvailableFrames(report.info, report.header);
      file.Read(plan, [&](const ChannelBuffers& buffers, uint32_t frames) {
        meter.Add(buffers, frames);
      });
      report.levels = meter.Levels();
    } catch (const Failure& failure) {
      throw Explained(failure, report.header);
    }
  } catch (const std::exception& failure) {
    // Whatever goes wrong with one file, the others are still examined.
    report.error = Printable(failure.what());
  }
  return report;
}

double Duration(const FileInfo& info) {
  return info.sampleRate > 0.0f ? static_cast<double>(info.frames) / info.sampleRate : 0.0;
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

std::string JsonString(const std::string& text) {
  std::string out = "\"";
  for (const char character : text) {
    const auto c = static_cast<unsigned char>(character);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      out += escaped;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

std::string JsonNumber(double value) {
  if (!std::isfinite(value)) return "null";
  char text[64];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

void PrintText(const Plugin& plugin, const std::vector<FileReport>& reports) {
  std::cout << "plug-in      " << ShowPath(plugin.path()) << "\n";
  for (const FormatDescription& format : plugin.formats()) {
    std::cout << "format       " << FourCharCode(format.type) << " / "
              << FourCharCode(format.secondType) << ": " << format.name << " (" << format.shortName
              << ")\n";
    std::cout << "extensions  ";
    for (const std::string& extension : format.extensions) std::cout << " ." << extension;
    std::cout << "\n";
  }
  for (const FileReport& report : reports) {
    if (!report.error.empty()) continue;
    const FileInfo& info = report.info;
    std::cout << "\n"
              << report.path << "\n"
              << "  channels     " << info.channels;
    if (report.deliveredTogether < info.channels) {
      std::cout << " (the plug-in delivers " << report.deliveredTogether
                << " together; read one at a time)";
    }
    std::cout << "\n"
              << "  sample rate  " << info.sampleRate << " Hz\n"
              << "  sample type  " << SampleTypeName(info.sampleType) << " (" << info.sampleType
              << ")\n"
              << "  frames       " << info.frames << "\n"
              << "  duration     " << Fixed(Duration(info), 3) << " s\n";
    if (report.header.truncated()) std::cout << "  " << report.header.TruncationText() << "\n";
    for (size_t c = 0; c < report.levels.size(); ++c) {
      const ChannelLevel& level = report.levels[c];
      std::cout << "  channel " << c + 1 << "    peak " << Decibels(level.peak) << " ("
                << Fixed(level.peak, 6) << ")   RMS " << Decibels(level.rms) << " ("
                << Fixed(level.rms, 6) << ")\n";
    }
  }
}

void PrintJson(const Plugin& plugin, const std::vector<FileReport>& reports) {
  std::ostringstream out;
  out << "{\n  \"plugin\": " << JsonString(ShowPath(plugin.path())) << ",\n  \"formats\": [";
  for (size_t i = 0; i < plugin.formats().size(); ++i) {
    const FormatDescription& format = plugin.formats()[i];
    out << (i ? ", " : "") << "{\"type\": " << JsonString(FourCharCode(format.type))
        << ", \"secondType\": " << JsonString(FourCharCode(format.secondType))
        << ", \"name\": " << JsonString(format.name)
        << ", \"shortName\": " << JsonString(format.shortName) << ", \"extensions\": [";
    for (size_t e = 0; e < format.extensions.size(); ++e) {
      out << (e ? ", " : "") << JsonString(format.extensions[e]);
    }
    out << "]}";
  }
  out << "],\n  \"files\": [";
  for (size_t i = 0; i < reports.size(); ++i) {
    const FileReport& report = reports[i];
    out << (i ? "," : "") << "\n    {\"path\": " << JsonString(report.path);
    if (!report.error.empty()) {
      out << ", \"error\": " << JsonString(report.error) << "}";
      continue;
    }
    const FileInfo& info = report.info;
    out << ", \"channels\": " << info.channels
        << ", \"sampleRate\": " << JsonNumber(info.sampleRate)
        << ", \"sampleType\": " << JsonString(SampleTypeName(info.sampleType))
        << ", \"sampleTypeValue\": " << info.sampleType << ", \"frames\": " << info.frames
        << ", \"durationSeconds\": " << JsonNumber(Duration(info))
        << ", \"deliveredTogether\": " << report.deliveredTogether
        << ", \"truncated\": " << (report.header.truncated() ? "true" : "false");
    if (report.header.truncated()) out << ", \"framesPresent\": " << report.header.framesPresent;
    out << ", \"levels\": [";
    for (size_t c = 0; c < report.levels.size(); ++c) {
      const ChannelLevel& level = report.levels[c];
      out << (c ? ", " : "") << "{\"peak\": " << JsonNumber(level.peak)
          << ", \"peakDbfs\": " << JsonNumber(ToDecibels(level.peak))
          << ", \"rms\": " << JsonNumber(level.rms)
          << ", \"rmsDbfs\": " << JsonNumber(ToDecibels(level.rms)) << "}";
    }
    out << "]}";
  }
  out << "\n  ]\n}\n";
  std::cout << out.str();
}

}  // namespace

int RunInfo(Arguments args) {
  const auto parsed = ParseCommand(args, {{"json", 0, false}}, kUsage, 1, SIZE_MAX);
  if (!parsed) return kSuccess;
  const Plugin plugin(PluginPath(*parsed));
  std::vector<FileReport> reports;
  int status = kSuccess;
  for (const std::string& path : parsed->positional) {
    reports.push_back(Examine(plugin, path));
    if (!reports.back().error.empty()) {
      std::cerr << "hvxhost: " << reports.back().error << "\n";
      status = kFailure;
    }
  }
  if (parsed->Has("json")) {
    PrintJson(plugin, reports);
  } else {
    PrintText(plugin, reports);
  }
  return status;
}

}  // namespace hvxhost
