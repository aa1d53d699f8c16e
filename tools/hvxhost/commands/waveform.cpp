// hvxhost waveform: a picture of the decoded audio, one lane per channel.
#include "tools/hvxhost/audio_stream.h"
#include "tools/hvxhost/commands/command.h"
#include "tools/hvxhost/errors.h"
#include "tools/hvxhost/names.h"
#include "tools/hvxhost/output_file.h"
#include "tools/hvxhost/plugin_session.h"
#include "tools/hvxhost/waveform.h"

#include <fstream>
#include <iostream>

namespace hvxhost {

namespace {

constexpr const char* kUsage =
    "usage: hvxhost waveform FILE -o OUT.svg [--width PIXELS] [--lane-height PIXELS]\n"
    "Draws the audio the plug-in delivers as an SVG picture: a lane per channel,\n"
    "the smallest and largest sample of every pixel column, and time marks.\n"
    "  -o, --output PATH      the SVG file to write\n"
    "  --width PIXELS         width of the waveform (default 1200)\n"
    "  --lane-height PIXELS   height of each channel's lane (default 140)\n";

}  // namespace

int RunWaveform(Arguments args) {
  const auto parsed = ParseCommand(
      args, {{"output", 'o', true}, {"width", 0, true}, {"lane-height", 0, true}}, kUsage, 1, 1);
  if (!parsed) return kSuccess;
  const std::string path = parsed->positional[0];
  uint32_t width = 1200;
  uint32_t laneHeight = 140;
  if (auto text = parsed->Value("width")) {
    width =
        static_cast<uint32_t>(ParseUnsigned(*text, "--width", 16, WaveformColumns::kMaxColumns));
  }
  if (auto text = parsed->Value("lane-height")) {
    laneHeight = static_cast<uint32_t>(ParseUnsigned(*text, "--lane-height", 16, 4096));
  }
  OutputFile output(OutputPath(*parsed));

  const Plugin plugin(PluginPath(*parsed));
  ImportedFile file(plugin, path);
  const FileInfo info = file.GetFileInfo();
  const ReadPlan plan = WholeFile(info);
  WaveformColumns columns(info.channels, width, plan.frames);
  ReadAudio(file, plan,
            [&](const ChannelBuffers& buffers, uint32_t frames) { columns.Add(buffers, frames); });

  WaveformCaption caption;
  caption.title = std::filesystem::path(path).filename().string() + " - " +
                  std::to_string(info.channels) +
                  (info.channels == 1 ? " channel, " : " channels, ") +
                  ShortNumber(info.sampleRate) + " Hz, " + std::to_string(info.frames) + " frames";
  caption.sampleRate = info.sampleRate;
  caption.frames = plan.frames;
  const std::string svg = RenderWaveformSvg(columns, caption, laneHeight);
  {
    std::ofstream out(output.temporary(), std::ios::binary | std::ios::trunc);
    out << svg;
    out.close();
    if (out.fail()) throw Failure(output.destination().string() + ": cannot write");
  }
  output.Commit();
  std::cout << "drew " << path << ": " << info.channels << " lanes, " << width << " columns\n"
            << "  wrote " << output.destination().string() << "\n";
  return kSuccess;
}

}  // namespace hvxhost
