// hvxhost decode: a range of frames through the plug-in into a 32-bit float
// WAV file.
#include "tools/hvxhost/commands/command.h"
#include "tools/hvxhost/output/wav_writer.h"
#include "tools/hvxhost/host_view/audio_stream.h"
#include "tools/hvxhost/host_view/channel_choice.h"
#include "tools/hvxhost/host_view/every_channel.h"
#include "tools/hvxhost/file/file_header.h"
#include "tools/hvxhost/host_view/frame_range.h"
#include "tools/hvxhost/host_view/plugin_session.h"
#include "tools/hvxhost/batch/folder_walk.h"
#include "tools/hvxhost/cli/errors.h"
#include "tools/hvxhost/text/names.h"
#include "tools/hvxhost/text/path_text.h"

#include <functional>
#include <iostream>
#include <memory>

namespace hvxhost {

namespace {

// A std::string of static lifetime, since RequestFramesHelp adds its line at start-up and
// RunDecode hands out its c_str. The options every command has are left out, as ParseCommand
// prints them after it.
const std::string kUsage =
    "usage: hvxhost decode FILE -o OUT.wav [--start FRAME] [--frames COUNT]\n"
    "                      [--sequential] [--channel N] [--request-frames COUNT]\n"
    "                      [--strict] [--force]\n"
    "Reads frames through the plug-in and writes them as a 32-bit float WAV file,\n"
    "every channel of the file (a file of more channels than the plug-in delivers\n"
    "together is read one channel at a time). Files of 3 to 8 channels carry the\n"
    "standard speaker positions, more carry none (mask 0). A WAV file of 4 GiB or\n"
    "more is refused before anything is written.\n"
    "  -o, --output PATH     the WAV file to write; - for standard output\n"
    "  --start FRAME         first frame (default 0); past the end is an error\n"
    "  --frames COUNT        frames to decode (default: to the end of the file);\n"
    "                        a range past the end is cut there, with a warning\n"
    "  --sequential          read with ResetSequentialAudio and ReadSequentialAudio\n"
    "                        from the first frame, instead of ImportAudio by position\n"
    "  --channel N           only channel N (counted from 0); a file of more than\n"
    "                        two channels is offered one channel at a time\n" +
    RequestFramesHelp() +
    "  --strict              a truncated file or a range past the end fails\n"
    "  --force               replace a read-only OUT.wav\n"
    "examples:\n"
    "  hvxhost decode take.aif -o take.wav\n"
    "  hvxhost decode take.aif --start 44100 --frames 22050 --channel 1 -o - | aplay\n";

using Reading = std::function<void(const ReadPlan&, const BlockSink&)>;

// What is to be read: --start, --frames, --sequential, --channel and
// --request-frames.
struct Ask {
  // AskOf fills in only `sequential` and `requestFrames`; start and frames wait until RunDecode
  // knows the file's length.
  ReadPlan plan;
  uint64_t start = 0;
  // Without a value, every channel is read.
  std::optional<int32_t> channel;
  // Without a value, reading goes to the end of the file.
  std::optional<uint64_t> frames;
};

// Makes the checks that need only the command line, so a bad number is refused before any file is
// opened.
Ask AskOf(const ParsedArguments& parsed) {
  Ask ask;
  if (auto text = parsed.Value("start")) ask.start = ParseUnsigned(*text, "--start", 0, UINT32_MAX);
  ask.plan.sequential = parsed.Has("sequential");
  // Compares the number, not the option's presence: "--sequential --start 0" is accepted.
  if (ask.plan.sequential && ask.start != 0) {
    throw UsageError("--sequential reads from the first frame; it does not take --start");
  }
  ask.plan.requestFrames = RequestFrames(parsed);
  if (auto text = parsed.Value("channel")) {
    // The limit is the largest int32_t, so the cast cannot turn the number negative.
    ask.channel = static_cast<int32_t>(ParseUnsigned(*text, "--channel", 0, INT32_MAX));
  }
  if (auto text = parsed.Value("frames")) {
    // "--frames 0" is a value too, distinct from leaving the option out.
    ask.frames = ParseUnsigned(*text, "--frames", 0, UINT32_MAX);
  }
  return ask;
}

// As sox and ffmpeg go by the name: another format's name is not given a WAV
// file. A name without an extension (a device, standard output) is written.
void CheckWavName(const std::filesystem::path& outputPath) {
  if (const std::string extension = LowercaseExtension(outputPath);
      !extension.empty() && extension != ".wav" && extension != ".wave") {
    throw UsageError("decode writes WAV files only; " + ShowPath(outputPath) +
                     " names another format: name it .wav");
  }
}

}  // namespace

int RunDecode(Arguments args) {
  const auto parsed = ParseCommand(args,
                                   {{"output", 'o', true},
                                    {"start", 0, true},
                                    {"frames", 0, true},
                                    {"sequential", 0, false},
                                    {"channel", 0, true},
                                    {"request-frames", 0, true},
                                    {"strict", 0, false},
                                    {"force", 0, false}},
                                   kUsage.c_str(), 1, 1);
  // The help has been printed, and asking for it is no error.
  if (!parsed) return kSuccess;
  const std::filesystem::path path = PathFromArgument(parsed->positional[0]);
  const std::filesystem::path outputPath = OutputPath(*parsed);
  Ask ask = AskOf(*parsed);
  // A reference, so the start and frames set below land in the plan that is read and reported.
  ReadPlan& plan = ask.plan;
  const uint64_t start = ask.start;
  const std::optional<int32_t> channel = ask.channel;
  const std::optional<uint64_t> frames = ask.frames;
  const bool strict = parsed->Has("strict");

  const std::filesystem::path pluginPath = PluginPath(*parsed);
  // The input and the plug-in are named as files the output must not be, so decoding cannot
  // replace what it reads from.
  OutputFile output(outputPath, OutputRulesFor(*parsed, {path, pluginPath}));
  // Refuses a wrong name before the plug-in is loaded or the input's header read.
  CheckWavName(outputPath);
  std::ostream& report = ReportStream(output);
  const Plugin plugin(pluginPath);
  // Read outside the try block, as the handler needs it to explain a failure.
  const FileHeader header = ReadFileHeader(path);
  try {
    // Just one of these two is set, by whether --channel was given. They are declared before
    // `read`, whose lambdas hold them by reference and use them only when the audio is read.
    std::unique_ptr<ImportedFile> chosen;
    std::unique_ptr<EveryChannel> every;
    ChannelChoice choice;
    FileInfo info;
    Reading read;
    if (channel) {
      chosen = std::make_unique<ImportedFile>(plugin, path);
      choice = ChooseChannel(*chosen, channel);
      info = chosen->info();
      read = [&](const ReadPlan& p, const BlockSink& sink) { ReadAudio(*chosen, p, sink); };
    } else {
      every = std::make_unique<EveryChannel>(plugin, path, header);
      info = every->info();
      read = [&](const ReadPlan& p, const BlockSink& sink) { every->Read(p, sink); };
    }
    // Comes before the range is resolved, so with --strict a truncated file fails as such,
    // whatever range was asked for.
    CheckTruncation(path, header, strict);
    // The end is that of the frames present. With 600 of 1000 there, "--start 500 --frames 200" is
    // cut to 100 frames, or fails with --strict.
    const FrameRange range =
        ResolveRange(PathText(path), AvailableFrames(info, header), start, frames, strict);
    if (range.cut) {
      Warn(PathText(path) + ": " + RangeText(range.start, range.asked) +
           " reach past the end; cut to " + std::to_string(range.frames) + " frames");
    }
    // The plan is complete only from here on; the writer takes its frame count and `read` the
    // whole of it, so both must follow.
    plan.start = static_cast<int64_t>(range.start);
    plan.frames = range.frames;

    // A choice made on the host's side writes one channel out of buffers that may hold several;
    // otherwise all that the file's info tells are written.
    const uint32_t written = choice.hostSide ? 1 : info.channels;
    WavWriter writer(output, written, info.sampleRate, plan.frames);
    read(plan, [&](const ChannelBuffers& buffers, uint32_t count) {
      const float* const* channels = buffers.pointers();
      // Moves along the array of channel pointers, not into the samples: with index 1 the writer's
      // first channel is channels[1], and as `written` is 1 it needs no other.
      writer.Append(choice.hostSide ? channels + choice.index : channels, count);
    });
    // Goes before the report, so "wrote" is not said when finishing throws.
    writer.Finish();

    report << "decoded " << ShowPath(path) << ": " << plan.frames << " frames from frame "
           << plan.start << ", " << written << (written == 1 ? " channel" : " channels") << ", "
           << (plan.sequential ? "ReadSequentialAudio" : "ImportAudio") << " in requests of "
           << plan.requestFrames << " frames\n";
    if (channel) report << "  " << choice.report << "\n";
    // `every` is null when --channel was given.
    if (every && every->oneAtATime()) {
      report << "  one channel at a time: the plug-in delivers " << every->deliveredTogether()
             << " of the " << info.channels << " together\n";
    }
    // One or two channels get no such note, whatever their mask.
    if (written > 2 && ChannelMask(written) == 0) {
      report << "  no standard speaker positions for " << written << " channels: channel mask 0\n";
    }
    report << "  wrote " << output.shown() << "\n";
  } catch (const Failure& failure) {
    // Adds the header's reason, such as a truncation, to failures from reading or writing. A
    // UsageError is no Failure and passes through unchanged.
    throw Explained(failure, header);
  }
  return kSuccess;
}

}  // namespace hvxhost
