// hvxhost waveform: a picture of the decoded audio, one lane per channel.
#include "tools/hvxhost/audio_stream.h"
#include "tools/hvxhost/commands/command.h"
#include "tools/hvxhost/every_channel.h"
#include "tools/hvxhost/errors.h"
#include "tools/hvxhost/file_header.h"
#include "tools/hvxhost/names.h"
#include "tools/hvxhost/output_file.h"
#include "tools/hvxhost/path_text.h"
#include "tools/hvxhost/plugin_session.h"
#include "tools/hvxhost/waveform.h"

#include <algorithm>
#include <cctype>
#include <iostream>

namespace hvxhost {

namespace {

constexpr const char* kUsage =
    "usage: hvxhost waveform FILE -o OUT.svg [--width PIXELS] [--lane-height PIXELS]\n"
    "                        [--strict] [--force]\n"
    "Draws the audio the plug-in delivers as an SVG picture: a lane per channel\n"
    "(every channel of the file), the smallest and largest sample of every pixel\n"
    "column, and time marks.\n"
    "  -o, --output PATH      the SVG file to write; - for standard output\n"
    "  --width PIXELS         width of the waveform (default 1200)\n"
    "  --lane-height PIXELS   height of each channel's lane (default 140)\n"
    "  --strict               a truncated file fails\n"
    "  --force                replace a read-only OUT.svg\n";

bool NamedSvg(const std::filesystem::path& path) {
  std::string extension = PathText(path.extension());
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension == ".svg";
}

}  // namespace

int RunWaveform(Arguments args) {
  const auto parsed = ParseCommand(args,
                                   {{"output", 'o', true},
                                    {"width", 0, true},
                                    {"lane-height", 0, true},
                                    {"strict", 0, false},
                                    {"force", 0, false}},
                                   kUsage, 1, 1);
  if (!parsed) return kSuccess;
  const std::filesystem::path path = PathFromArgument(parsed->positional[0]);
  uint32_t width = 1200;
  uint32_t laneHeight = 140;
  if (auto text = parsed->Value("width")) {
    width =
        static_cast<uint32_t>(ParseUnsigned(*text, "--width", 16, WaveformColumns::kMaxColumns));
  }
  if (auto text = parsed->Value("lane-height")) {
    laneHeight = static_cast<uint32_t>(ParseUnsigned(*text, "--lane-height", 16, 4096));
  }
  const std::filesystem::path outputPath = OutputPath(*parsed);
  const std::filesystem::path pluginPath = PluginPath(*parsed);
  OutputFile output(outputPath, OutputRulesFor(*parsed, {path, pluginPath}));
  if (!output.toStandardOutput() && !NamedSvg(outputPath)) {
    Warn(PathText(outputPath) + ": the picture is SVG, whatever the name says");
  }

  const Plugin plugin(pluginPath);
  const FileHeader header = ReadFileHeader(path);
  try {
    EveryChannel file(plugin, path, header);
    const FileInfo& info = file.info();
    CheckTruncation(path, header, parsed->Has("strict"));
    ReadPlan plan;
    plan.frames = AvailableFrames(info, header);
    WaveformColumns columns(info.channels, width, plan.frames);
    file.Read(plan, [&](const ChannelBuffers& buffers, uint32_t frames) {
      columns.Add(buffers, frames);
    });

    WaveformCaption caption;
    caption.title = ShowPath(path.filename()) + " - " + std::to_string(info.channels) +
                    (info.channels == 1 ? " channel, " : " channels, ") +
                    ShortNumber(info.sampleRate) + " Hz, " + std::to_string(plan.frames) +
                    " frames";
    caption.sampleRate = info.sampleRate;
    caption.frames = plan.frames;
    output.Stream() << RenderWaveformSvg(columns, caption, laneHeight);
    output.Commit();
    ReportStream(output) << "drew " << ShowPath(path) << ": " << info.channels << " lanes, "
                         << width << " columns\n"
                         << "  wrote " << output.shown() << "\n";
  } catch (const Failure& failure) {
    throw Explained(failure, header);
  }
  return kSuccess;
}

}  // namespace hvxhost
