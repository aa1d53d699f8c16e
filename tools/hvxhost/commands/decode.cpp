// hvxhost decode: a range of frames through the plug-in into a 32-bit float
// WAV file.
#include "tools/hvxhost/audio_stream.h"
#include "tools/hvxhost/commands/channel_choice.h"
#include "tools/hvxhost/commands/command.h"
#include "tools/hvxhost/errors.h"
#include "tools/hvxhost/names.h"
#include "tools/hvxhost/plugin_session.h"
#include "tools/hvxhost/wav_writer.h"

#include <iostream>

namespace hvxhost {

namespace {

constexpr const char* kUsage =
    "usage: hvxhost decode FILE -o OUT.wav [--start FRAME] [--frames COUNT]\n"
    "                      [--sequential] [--channel N] [--request-frames COUNT]\n"
    "Reads frames through the plug-in and writes them as a 32-bit float WAV file.\n"
    "  -o, --output PATH     the WAV file to write\n"
    "  --start FRAME         first frame (default 0)\n"
    "  --frames COUNT        frames to decode (default: to the end of the file);\n"
    "                        frames past the end arrive as silence\n"
    "  --sequential          read with ResetSequentialAudio and ReadSequentialAudio\n"
    "                        from the first frame, instead of ImportAudio by position\n"
    "  --channel N           only channel N (counted from 0); a file of more than\n"
    "                        two channels is offered one channel at a time\n"
    "  --request-frames COUNT  frames per audio request (default 65536)\n";

constexpr uint64_t kMaxStart = uint64_t{1} << 62;
constexpr uint64_t kMaxFrames = uint64_t{1} << 40;

}  // namespace

int RunDecode(Arguments args) {
  const auto parsed = ParseCommand(args,
                                   {{"output", 'o', true},
                                    {"start", 0, true},
                                    {"frames", 0, true},
                                    {"sequential", 0, false},
                                    {"channel", 0, true},
                                    {"request-frames", 0, true}},
                                   kUsage, 1, 1);
  if (!parsed) return kSuccess;
  const std::string path = parsed->positional[0];
  const std::filesystem::path output = OutputPath(*parsed);
  ReadPlan plan;
  if (auto start = parsed->Value("start")) {
    plan.start = static_cast<int64_t>(ParseUnsigned(*start, "--start", 0, kMaxStart));
  }
  plan.sequential = parsed->Has("sequential");
  if (plan.sequential && plan.start != 0) {
    throw UsageError("--sequential reads from the first frame; it does not take --start");
  }
  if (auto request = parsed->Value("request-frames")) {
    plan.requestFrames =
        static_cast<uint32_t>(ParseUnsigned(*request, "--request-frames", 1, 1u << 24));
  }
  std::optional<int32_t> channel;
  if (auto text = parsed->Value("channel")) {
    channel = static_cast<int32_t>(ParseUnsigned(*text, "--channel", 0, INT32_MAX));
  }
  std::optional<uint64_t> frames;
  if (auto text = parsed->Value("frames")) frames = ParseUnsigned(*text, "--frames", 0, kMaxFrames);

  const Plugin plugin(PluginPath(*parsed));
  ImportedFile file(plugin, path);
  const ChannelChoice choice = ChooseChannel(file, channel);
  const FileInfo& info = file.info();
  plan.frames =
      frames ? *frames
             : (info.frames > plan.start ? static_cast<uint64_t>(info.frames - plan.start) : 0);

  const uint32_t written = choice.hostSide ? 1 : info.channels;
  WavWriter writer(output, written, info.sampleRate);
  ReadAudio(file, plan, [&](const ChannelBuffers& buffers, uint32_t count) {
    const float* const* channels = buffers.pointers();
    writer.Append(choice.hostSide ? channels + choice.index : channels, count);
  });
  writer.Finish();

  std::cout << "decoded " << path << ": " << plan.frames << " frames from frame " << plan.start
            << ", " << written << (written == 1 ? " channel" : " channels") << ", "
            << (plan.sequential ? "ReadSequentialAudio" : "ImportAudio") << " in requests of "
            << plan.requestFrames << " frames\n";
  if (channel) std::cout << "  " << choice.report << "\n";
  std::cout << "  wrote " << output.string() << "\n";
  return kSuccess;
}

}  // namespace hvxhost
