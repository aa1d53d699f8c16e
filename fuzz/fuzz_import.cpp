// The host's whole order of calls on one file made of the input's bytes:
// OpenFile, GetFileInfo, audio requests whose ranges come from the input,
// CheckTrim, TrimFile of a range, the trimmed file read back, CloseFile and
// DisposePrivateData. Besides the sanitizers it checks what a host relies on:
// answers from the result table, a description that agrees with the COMM
// chunk, every delivered sample equal to a second, independent reading of the
// bytes of the sound data (none from a file without it, none from past the
// end of the file), frames past the end delivered as zeros, integer samples
// within full scale, the same frames read twice alike, a trimmed file holding
// the source's frames and no trim of a file without sound data, no file
// object left behind and the source file unchanged. A fault in the file
// service may turn any answer into a failure, never into wrong samples.
//
// Input: kOptionBytes option bytes, then the file.
#include "aiff/aiff_layout.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/reference_decoder.h"
#include "hostsim/hostsim_control.h"
#include "driver/session.h"
#include "entry/x_import_entry.h"

#include <algorithm>
#include <cstring>

namespace {

using aiff::be16;
using driver::Channels;
using driver::FileInfo;
using driver::Session;

constexpr size_t kOptionBytes = 17;
constexpr size_t kFaultRun = 16;  // how long an injected fault lasts
constexpr int kRequests = 4;
constexpr uint32_t kMaxOutputChannels = 6;

// Frames requested from one input at most, so that each input ends quickly.
uint32_t FrameBudget(size_t fileSize) {
  return static_cast<uint32_t>(std::min<size_t>(2048 + 4 * fileSize, 65536));
}

bool Described(int32_t result) {
  return result == ToInt(Result::NoError) || result == ToInt(Result::MoreChannelsFollow) ||
         result == ToInt(Result::LastChannel);
}

bool IsIntegerType(uint32_t sampleType) {
  return sampleType == 1 || sampleType == 8 || sampleType == 9 || sampleType == 10;
}

int64_t PickStart(uint8_t choice, int64_t total) {
  const int64_t low = choice & 63;
  switch (choice >> 6) {
    case 0:
      return low;
    case 1:
      return total - low;
    case 2:
      return total / 64 * low;
    default:
      return -1;  // continue at the handler's position
  }
}

uint32_t PickCount(uint8_t choice, uint32_t budgetLeft) {
  const uint32_t count = (choice & 0x80) != 0 ? (choice & 0x7Fu) * 97u + 1u : choice;
  return std::min(count, budgetLeft);
}

// What every successful delivery of `count` frames from `frame` must hold.
void CheckDelivery(const Channels& out, int64_t frame, uint32_t count, const FileInfo& info) {
  const int64_t fromFile = std::clamp<int64_t>(info.frames - frame, 0, count);
  for (const auto& buffer : out) {
    for (int64_t i = 0; i < static_cast<int64_t>(count); ++i) {
      const float value = buffer[static_cast<size_t>(i)];
      if (i >= fromFile) {
        uint32_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        fuzz::Check(bits == 0, "a frame past the end is not +0.0", frame + i, info.frames);
      } else if (IsIntegerType(info.sampleType)) {
        fuzz::Check(value >= -1.0f && value <= 1.0f, "an integer sample beyond full scale",
                    frame + i);
      }
    }
  }
}

struct Delivery {
  int64_t frame;
  uint32_t count;
  Channels samples;
};

// Where the host's position stands, as far as it can be known from outside.
struct PositionModel {
  bool positionKnown = true;
  int64_t position = -1;
  bool sequentialKnown = true;
  int64_t sequential = 0;
};

// The frame-size estimate that bounds a trim's range, from the first COMM
// chunk; a sample is taken as 4 bytes at least, which covers "fl32".
uint64_t FrameBytesBound(const uint8_t* file, size_t size) {
  const uint32_t comm = fuzz::WalkInMemory(file, size, aiff::kComm, aiff::comm::kSampleSize + 2);
  if (comm == 0) return 1;
  const uint8_t* image = file + comm;
  const int channels = static_cast<int16_t>(be16(image + aiff::comm::kNumChannels));
  const int bits = static_cast<int16_t>(be16(image + aiff::comm::kSampleSize));
  const uint64_t sampleBytes =
      std::max<uint64_t>(4, (static_cast<uint64_t>(std::abs(bits)) + 7) / 8);
  return std::max<uint64_t>(1, static_cast<uint64_t>(std::abs(channels)) * sampleBytes);
}

class ImportRun {
 public:
  ImportRun(const uint8_t* data, size_t size)
      : options_(data, size, kOptionBytes),
        file_(data + options_.Used()),
        fileSize_(size - options_.Used()),
        budget_(FrameBudget(fileSize_)),
        reference_(file_, fileSize_) {}

  void Run() {
    const auto source = fuzz::ScratchFile("source.aif");
    const auto trimmed = fuzz::ScratchFile("trimmed.aif");
    fuzz::WriteBytes(source, file_, fileSize_);
    std::filesystem::remove(trimmed);
    sourcePath_ = source.u16string();
    trimmedPath_ = trimmed.u16string();

    const uint8_t flags = options_.Next();
    multipleSequences_ = (flags & 1) != 0;
    channelIndex_ = static_cast<int8_t>(options_.Next());
    hostsim_fault_reset();
    hostsim_set_multiple_sequences(multipleSequences_ ? 1 : 0);
    InjectFault(flags);
    const int32_t baseline = hostsim_live_files();

    {
      driver::Session session(&xImportEntry);
      const int32_t opened = session.Open(sourcePath_);
      fuzz::Check(opened == 0 || (faulty_ && opened == ToInt(Result::FileUnreadable)),
                  "OpenFile of an existing file failed", opened);
      info_ = session.GetFileInfo(channelIndex_);
      CheckInfo(info_);
      CheckAgainstReference(info_);
      for (int i = 0; i < kRequests; ++i) Request(session);
      if (!faulty_) Reread(session);
      const int32_t trimCheck = session.CheckTrim();
      fuzz::Check(trimCheck == 0, "CheckTrim after GetFileInfo refused", trimCheck);
      Trim(options_.Next(), options_.Next());
      fuzz::Check(session.Close() == 0 && session.Dispose() == 0,
                  "CloseFile or DisposePrivateData failed");
    }

    fuzz::Check(hostsim_live_files() == baseline, "a file object was left behind",
                hostsim_live_files(), baseline);
    const std::vector<uint8_t> after = fuzz::ReadBytes(source);
    fuzz::Check(after.size() == fileSize_ && std::equal(after.begin(), after.end(), file_),
                "the source file changed");
    std::filesystem::remove(source);
    std::filesystem::remove(trimmed);
  }

 private:
  static void CheckInfo(const FileInfo& info) {
    fuzz::Check(fuzz::IsNamedResult(info.result) && info.result >= 0, "GetFileInfo answer",
                info.result);
    fuzz::Check(info.onlyItsFieldsWritten, "GetFileInfo wrote outside its fields");
    if (!Described(info.result)) return;
    fuzz::Check(info.channels <= kMaxOutputChannels, "more than six channels delivered",
                info.channels);
    fuzz::Check(info.frames >= 0 && info.frames <= 0xFFFFFFFFll, "frame count", info.frames);
  }

  // Whether the host takes this file's channels one at a time.
  bool OneChannel() const { return multipleSequences_ && reference_.channels() > 2; }

  // A description must agree with the file's bytes, under a fault too.
  void CheckAgainstReference(const FileInfo& info) {
    if (!Described(info.result)) return;
    const char* why = nullptr;
    const bool agrees = reference_.Describe(info.sampleType, why);
    fuzz::Check(agrees, why, info.sampleType);
    fuzz::Check(info.frames == reference_.frames(), "the frame count is not the COMM chunk's",
                info.frames, reference_.frames());
    const uint32_t channels =
        OneChannel()
            ? 1u
            : std::min<uint32_t>(static_cast<uint32_t>(reference_.channels()), kMaxOutputChannels);
    fuzz::Check(info.channels == channels, "the channel count is not the COMM chunk's",
                info.channels, reference_.channels());
  }

  // Every frame delivered from the file is the sound data's, sample by sample.
  void CheckSamples(const Channels& out, int64_t frame, uint32_t count) const {
    const int64_t fromFile = std::clamp<int64_t>(info_.frames - frame, 0, count);
    if (fromFile == 0) return;
    fuzz::Check(reference_.HasSoundData(), "samples delivered from a file without sound data",
                frame, fromFile);
    fuzz::Check(reference_.Decodable(), "samples of a width never decoded delivered", frame);
    for (size_t k = 0; k < out.size(); ++k) {
      const int32_t stored = OneChannel() ? channelIndex_ : static_cast<int32_t>(k);
      const bool silent = stored < 0 || stored >= reference_.channels();
      for (int64_t i = 0; i < fromFile; ++i) {
        const std::optional<uint32_t> first = reference_.SampleBits(frame + i, 0);
        fuzz::Check(first.has_value(), "a frame delivered from past the end of the file", frame + i,
                    info_.frames);
        const uint32_t expected = silent ? 0u : *reference_.SampleBits(frame + i, stored);
        uint32_t bits;
        std::memcpy(&bits, &out[k][static_cast<size_t>(i)], sizeof bits);
        fuzz::Check(bits == expected, "a delivered sample is not the sound data's", frame + i,
                    static_cast<long long>(k));
      }
    }
  }

  // Flags bits 1 and 2 choose a fault in the file service, bits 3 to 7 the
  // operation it hits first (from 1; 0 for none): a failure, or a read cut to
  // 0 or 5 bytes; option byte kFaultRun says for how many operations in a row
  // (bits 0 to 2: 1 to 8) or, with bit 3, for every one from then on. The
  // host must then get a failure it can tell, or what a clean run gets,
  // though not necessarily the same answers twice.
  void InjectFault(uint8_t flags) {
    const auto nth = static_cast<uint32_t>(flags >> 3);
    const int kind = (flags >> 1) & 3;
    if (nth == 0 || kind == 0) return;
    faulty_ = true;
    const uint8_t run = options_.At(kFaultRun);
    const uint32_t times = (run & 8) != 0 ? 0u : (run & 7u) + 1u;
    if (kind == 1) {
      hostsim_fault_fail_run(HOSTSIM_OP_ANY, nth, times, -77);
    } else {
      hostsim_fault_short_run(HOSTSIM_OP_READ, nth, times, kind == 2 ? 0 : 5);
    }
  }

  uint32_t TakeBudget(uint8_t choice) {
    const uint32_t count = PickCount(choice, budget_);
    budget_ -= count;
    return count;
  }

  // One request chosen by three option bytes.
  void Request(driver::Session& session) {
    const uint8_t kind = options_.Next();
    const uint8_t start = options_.Next();
    const uint8_t count = options_.Next();
    switch (kind % 6) {
      case 0:
      case 1:
        Import(session, Selector::ImportAudio, PickStart(start, info_.frames), TakeBudget(count));
        break;
      case 2:
        Import(session, Selector::ReadSequentialAudio, 0, TakeBudget(count));
        break;
      case 3:
        fuzz::Check(session.ResetSequential() == 0, "ResetSequentialAudio failed");
        model_.sequential = 0;
        model_.sequentialKnown = true;
        break;
      case 4: {
        // Close and open again with the same private data: reading goes on.
        fuzz::Check(session.Close() == 0, "CloseFile failed");
        const int32_t reopened = session.Open(sourcePath_);
        fuzz::Check(reopened == 0 || (faulty_ && reopened == ToInt(Result::FileUnreadable)),
                    "OpenFile again failed", reopened);
        break;
      }
      default: {
        // Asked again, the same file is described alike, by a new handler.
        const FileInfo again = session.GetFileInfo(channelIndex_);
        CheckInfo(again);
        CheckAgainstReference(again);
        fuzz::Check(faulty_ ||
                        (again.result == info_.result && again.channels == info_.channels &&
                         again.frames == info_.frames && again.sampleType == info_.sampleType),
                    "GetFileInfo answered differently the second time", again.result, info_.result);
        info_ = again;
        model_.position = -1;
        model_.positionKnown = true;
        deliveries_.clear();
        break;
      }
    }
  }

  void Import(driver::Session& session, Selector selector, int64_t start, uint32_t count) {
    Channels out;
    int64_t used = start;
    const bool sequential = selector == Selector::ReadSequentialAudio;
    // After a failed description the host has no channel count; six buffers
    // cover every count the plug-in may deliver.
    const uint32_t channels = Described(info_.result) ? info_.channels : kMaxOutputChannels;
    const int32_t result = sequential ? session.ReadSequential(count, channels, out, &used)
                                      : session.Import(start, count, channels, out);
    fuzz::Check(fuzz::IsAudioResult(result), "audio request answer", result);
    if (!Described(info_.result)) return;  // what such a file answers is the plug-in's choice

    if (sequential && model_.sequentialKnown) {
      fuzz::Check(used == model_.sequential, "ReadSequentialAudio started elsewhere", used,
                  model_.sequential);
    }
    // The frame the request starts from: a sequential one shows it in the
    // record, a negative start continues at the position.
    const bool fromPosition = !sequential && start < 0;
    const int64_t frame = fromPosition ? model_.position : used;
    const bool frameKnown = (!fromPosition || model_.positionKnown) && frame >= 0;
    if (frameKnown && frame > info_.frames) {
      fuzz::Check(result == ToInt(Result::AudioRequestRejected),
                  "a start past the end was not rejected", frame, result);
    }
    if (result == 0) {
      // A start before the first delivery (frame -1) means what the plug-in chose.
      model_.positionKnown = frameKnown;
      if (frameKnown) {
        CheckDelivery(out, frame, count, info_);
        CheckSamples(out, frame, count);
        model_.position = std::min(frame + static_cast<int64_t>(count), info_.frames);
        deliveries_.push_back(Delivery{frame, count, std::move(out)});
      }
    }
    if (sequential) {
      // A sequential position of -1, left by a failure before any delivery,
      // means what the plug-in chose.
      model_.sequential = model_.position;
      model_.sequentialKnown = model_.positionKnown && model_.position >= 0;
    }
  }

  // Every range delivered comes back alike when asked for again by its frame.
  void Reread(driver::Session& session) {
    for (const Delivery& delivery : deliveries_) {
      Channels again;
      const int32_t result = session.Import(delivery.frame, delivery.count, info_.channels, again);
      fuzz::Check(result == 0, "a range read before failed when read again", delivery.frame,
                  result);
      fuzz::Check(driver::SameBits(delivery.samples, again, delivery.count),
                  "a range read again differs", delivery.frame, delivery.count);
    }
  }

  void Trim(uint8_t startChoice, uint8_t countChoice) {
    const auto start = static_cast<uint32_t>(
        std::clamp<int64_t>(PickStart(startChoice, info_.frames), 0, 0xFFFFFFFFll));
    const uint64_t frameBytes = FrameBytesBound(file_, fileSize_);
    const auto maxFrames = static_cast<uint32_t>(
        std::clamp<uint64_t>((uint64_t{1} << 22) / frameBytes, 1, budget_ + 1));
    const uint32_t count = PickCount(countChoice, maxFrames);

    const int32_t result = driver::Trim(&xImportEntry, sourcePath_, trimmedPath_, start, count);
    fuzz::Check(fuzz::IsNamedResult(result) && result >= 0, "TrimFile answer", result);
    fuzz::Check(result != 0 || !reference_.NoSoundChunk() || !reference_.commRead() ||
                    reference_.frames() == 0,
                "a file of frames without sound data trimmed", count);
    if (result != 0 || !Described(info_.result) || faulty_) return;

    // The trimmed file is described like its source and holds its frames.
    driver::Session source(&xImportEntry);
    driver::Session copy(&xImportEntry);
    fuzz::Check(source.Open(sourcePath_) == 0 && copy.Open(trimmedPath_) == 0,
                "cannot open the trim's files");
    const FileInfo sourceInfo = source.GetFileInfo(channelIndex_);
    const FileInfo copyInfo = copy.GetFileInfo(channelIndex_);
    fuzz::Check(copyInfo.result == sourceInfo.result && copyInfo.channels == sourceInfo.channels &&
                    copyInfo.sampleType == sourceInfo.sampleType &&
                    std::memcmp(&copyInfo.sampleRate, &sourceInfo.sampleRate, sizeof(float)) == 0,
                "the trimmed file is described differently", copyInfo.result, sourceInfo.result);
    fuzz::Check(copyInfo.frames == count, "the trimmed file's frame count", copyInfo.frames, count);
    if (start >= info_.frames) return;

    const auto frames = static_cast<uint32_t>(std::min<int64_t>(count, info_.frames - start));
    Channels fromSource;
    Channels fromCopy;
    if (source.Import(start, frames, info_.channels, fromSource) != 0) {
      return;
    }
    const int32_t copied = copy.Import(0, frames, info_.channels, fromCopy);
    fuzz::Check(copied == 0, "the trimmed file's frames cannot be read", copied);
    fuzz::Check(driver::SameBits(fromSource, fromCopy, frames),
                "the trimmed file's frames differ from the source's", start, frames);
  }

  fuzz::OptionBytes options_;
  const uint8_t* file_;
  size_t fileSize_;
  uint32_t budget_;
  std::u16string sourcePath_;
  std::u16string trimmedPath_;
  bool multipleSequences_ = false;
  bool faulty_ = false;
  int32_t channelIndex_ = 0;
  fuzz::ReferenceDecoder reference_;
  FileInfo info_;
  PositionModel model_;
  std::vector<Delivery> deliveries_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ImportRun(data, size).Run();
  return 0;
}
