// hvxhost waveform: a picture of the decoded audio, one lane per channel.
#include "tools/hvxhost/commands/command.h"
#include "tools/hvxhost/output/output_file.h"
#include "tools/hvxhost/host_view/audio_stream.h"
#include "tools/hvxhost/host_view/every_channel.h"
#include "tools/hvxhost/file/file_header.h"
#include "tools/hvxhost/host_view/frame_range.h"
#include "tools/hvxhost/host_view/plugin_session.h"
#include "tools/hvxhost/cli/errors.h"
#include "tools/hvxhost/text/names.h"
#include "tools/hvxhost/text/path_text.h"
#include "tools/hvxhost/waveform/picture.h"

#include <iostream>
#include <optional>

namespace hvxhost {

namespace {

constexpr const char* kUsage =
    "usage: hvxhost waveform FILE -o OUT.svg|OUT.png [--start FRAME] [--frames COUNT]\n"
    "                        [--width PIXELS] [--lane-height PIXELS] [--strict] [--force]\n"
    "Draws the audio the plug-in delivers: a lane per channel (every channel of\n"
    "the file), in every pixel column the band from the smallest to the largest\n"
    "sample (light) and inside it the band of the RMS level (dark), and time marks\n"
    "(ms, s or clock time by the length drawn). A name ending in .png gives a PNG\n"
    "picture, any other name (and -) an SVG picture.\n"
    "  -o, --output PATH      the picture to write; - for SVG on standard output\n"
    "  --start FRAME          first frame drawn (default 0)\n"
    "  --frames COUNT         frames drawn (default: to the end); a range past the\n"
    "                         end is cut there with a warning\n"
    "  --width PIXELS         width of the waveform (default 1200; PNG at most 16384)\n"
    "  --lane-height PIXELS   height of each channel's lane (default 140)\n"
    "  --strict               a truncated file or a range past the end fails\n"
    "  --force                replace a read-only output file\n"
    "examples:\n"
    "  hvxhost waveform take.aif -o take.png\n"
    "  hvxhost waveform take.aif --start 48000 --frames 4800 -o detail.svg\n";

// Applies to PNG only. ParseSize allows up to WaveformColumns::kMaxColumns, and RunWaveform checks
// this limit once it knows the picture's format.
constexpr uint32_t kMaxPngWidth = 16384;

// --width and --lane-height, where given.
void ParseSize(const ParsedArguments& parsed, uint32_t& width, uint32_t& laneHeight) {
  // An option not given leaves the caller's value alone, so the defaults stand in RunWaveform and
  // not here.
  if (auto text = parsed.Value("width")) {
    width =
        static_cast<uint32_t>(ParseUnsigned(*text, "--width", 16, WaveformColumns::kMaxColumns));
  }
  if (auto text = parsed.Value("lane-height")) {
    laneHeight = static_cast<uint32_t>(ParseUnsigned(*text, "--lane-height", 16, 4096));
  }
}

}  // namespace

// Settles every option first, then opens the output, the plug-in and the file, and only then reads
// audio. The samples go block by block into WaveformColumns, which the renderer turns into a
// picture together with the caption.
int RunWaveform(Arguments args) {
  const auto parsed = ParseCommand(args,
                                   {{"output", 'o', true},
                                    {"start", 0, true},
                                    {"frames", 0, true},
                                    {"width", 0, true},
                                    {"lane-height", 0, true},
                                    {"strict", 0, false},
                                    {"force", 0, false}},
                                   kUsage, 1, 1);
  if (!parsed) return kSuccess;
  const std::filesystem::path path = PathFromArgument(parsed->positional[0]);
  uint32_t width = 1200;
  uint32_t laneHeight = 140;
  ParseSize(*parsed, width, laneHeight);
  const std::filesystem::path outputPath = OutputPath(*parsed);
  const std::filesystem::path pluginPath = PluginPath(*parsed);
  // The name alone picks the format. It is compared in lower case, so OUT.PNG gives a PNG too,
  // while "-" has no such ending and gives SVG.
  const bool png = LowercaseExtension(outputPath) == ".png";
  // Checked before the output is opened and any audio is decoded, so a build without cairo fails
  // at once.
  if (png && !PngAvailable()) {
    throw Failure(
        "PNG pictures are not available: this build of hvxhost has no cairo to draw "
        "them; name the output .svg");
  }
  if (png && width > kMaxPngWidth) {
    throw UsageError("--width: a PNG picture is at most " + std::to_string(kMaxPngWidth) +
                     " pixels wide");
  }
  uint64_t start = 0;
  // Start and count each fit in 32 bits but are held in 64, so their sum cannot wrap around.
  if (auto text = parsed->Value("start")) start = ParseUnsigned(*text, "--start", 0, UINT32_MAX);
  std::optional<uint64_t> count;
  // At least 1, so an empty range cannot be asked for. Without the option the count stays empty,
  // which ResolveRange takes as "to the end".
  if (auto text = parsed->Value("frames")) count = ParseUnsigned(*text, "--frames", 1, UINT32_MAX);
  const bool strict = parsed->Has("strict");
  // Made only after the option checks above, so a usage error ends the command before the output
  // is touched.
  OutputFile output(outputPath, OutputRulesFor(*parsed, {path, pluginPath}));

  const Plugin plugin(pluginPath);
  // Read ahead of the try block because its handler needs the header to explain a Failure. What
  // throws up to here goes out without that explanation.
  const FileHeader header = ReadFileHeader(path);
  try {
    EveryChannel file(plugin, path, header);
    const FileInfo& info = file.info();
    CheckTruncation(path, header, strict);
    // Both the plug-in's info and the header go into this figure; the range is cut to it and the
    // caption shows it as the file's length.
    const uint64_t available = AvailableFrames(info, header);
    const FrameRange range = ResolveRange(ShowPath(path), available, start, count, strict);
    // With 50000 frames available, --start 48000 --frames 4800 asks for 4800 and draws the 2000
    // that are left; the warning names both ranges.
    if (range.cut) {
      Warn(ShowPath(path) + ": " + RangeText(start, range.asked) + " reach past the end; drawn " +
           RangeText(start, range.frames));
    }
    ReadPlan plan;
    plan.start = static_cast<int64_t>(range.start);
    plan.frames = range.frames;
    // Needs the resolved length, not the one asked for: the columns are laid out over the frames
    // that will really be read, so a cut range still fills the width.
    WaveformColumns columns(info.channels, width, plan.frames);
    file.Read(plan, [&](const ChannelBuffers& buffers, uint32_t frames) {
      columns.Add(buffers, frames);
    });

    WaveformCaption caption;
    caption.title = ShowPath(path.filename()) + " - " + std::to_string(info.channels) +
                    (info.channels == 1 ? " channel, " : " channels, ") +
                    ShortNumber(info.sampleRate) + " Hz, " + std::to_string(available) + " frames";
    // The range is named only where part of the file is drawn; for the whole file the frame count
    // already says it.
    if (plan.frames != available) caption.title += "; " + RangeText(range.start, range.frames);
    caption.sampleRate = info.sampleRate;
    caption.startFrame = range.start;
    caption.frames = plan.frames;
    if (png) {
      const std::vector<uint8_t> bytes = RenderWaveformPng(columns, caption, laneHeight);
      // Written as raw bytes with an explicit length, since a PNG contains zero bytes that would
      // end a C string.
      output.Stream().write(reinterpret_cast<const char*>(bytes.data()),
                            static_cast<std::streamsize>(bytes.size()));
    } else {
      output.Stream() << RenderWaveformSvg(columns, caption, laneHeight);
    }
    // Comes after the whole picture is written: a Failure in reading or rendering skips it. The
    // report below follows it, so "wrote" is not said of a picture that was not committed.
    output.Commit();
    ReportStream(output) << "drew " << ShowPath(path) << ": " << Counted(info.channels, "lane")
                         << ", " << width << " columns, " << RangeText(range.start, range.frames)
                         << (png ? ", PNG" : ", SVG") << "\n"
                         << "  wrote " << output.shown() << "\n";
  } catch (const Failure& failure) {
    throw Explained(failure, header);
  }
  return kSuccess;
}

}  // namespace hvxhost
