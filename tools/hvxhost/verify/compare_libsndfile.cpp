// Every sample the plug-in delivers compared with libsndfile's normalised
// float reading of the same file.
#include "host/result.h"
#include "tools/hvxhost/platform/readable_file.h"
#include "tools/hvxhost/host_view/audio_stream.h"
#include "tools/hvxhost/host_view/plugin_session.h"
#include "tools/hvxhost/cli/errors.h"
#include "tools/hvxhost/text/names.h"
#include "tools/hvxhost/text/path_text.h"
#include "tools/hvxhost/verify/compare.h"
#include "tools/hvxhost/verify/sample_compare.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <cstdio>
#include <vector>

namespace hvxhost {

namespace {

// The plug-in's rate as libsndfile's AIFF reader takes a stored one: as a
// whole number, cut toward zero, with 0 for a negative rate, 1 below 2, a
// fixed 800000000 from 2^30 on and 0x4000000 for no finite value. A stored
// rate just below a whole number that rounds up to it as a float reads one
// higher here.
int64_t AsLibsndfileReadsIt(float rate) {
  if (std::signbit(rate)) return 0;
  if (!std::isfinite(rate)) return 0x4000000;
  if (rate < 2.0f) return 1;
  if (rate >= 0x1p30f) return 800000000;
  return static_cast<int64_t>(rate);
}

// The samples of one libsndfile read, whatever the file's channel count.
constexpr uint32_t kMaxReferenceSamples = 1u << 22;

// Opens by the system's name of the file: on Windows sf_open takes names in
// the ANSI code page, which cannot hold every name.
SNDFILE* OpenForReading(const std::filesystem::path& path, SF_INFO& info) {
#ifdef _WIN32
  return sf_wchar_open(path.c_str(), SFM_READ, &info);
#else
  return sf_open(PathText(path).c_str(), SFM_READ, &info);
#endif
}

class SndfileReader {
 public:
  explicit SndfileReader(const std::string& path)
      : checked_(PathFromArgument(path), FileUse::Read) {
    // A pipe would hold libsndfile's open up.
    if (!checked_.problem().empty()) throw Failure(path + ": " + checked_.problem());
    // Read through the open that checked it, at offsets of its own; by name
    // where that open could not read.
    file_ = checked_.readable() ? sf_open_virtual(&throughCheck_, SFM_READ, &info_, this)
                                : OpenForReading(checked_.reach(), info_);
    if (file_ == nullptr) {
      throw Failure(path + ": libsndfile cannot read it: " + sf_strerror(nullptr));
    }
    sf_command(file_, SFC_SET_NORM_FLOAT, nullptr, SF_TRUE);
  }
  ~SndfileReader() { sf_close(file_); }
  SndfileReader(const SndfileReader&) = delete;
  SndfileReader& operator=(const SndfileReader&) = delete;

  uint32_t channels() const { return static_cast<uint32_t>(info_.channels); }
  int64_t frames() const { return info_.frames; }
  int rate() const { return info_.samplerate; }

  void Rewind() { sf_seek(file_, 0, SEEK_SET); }
  // The next `frames` frames, interleaved; fewer at the end of the file.
  const std::vector<float>& Read(uint32_t frames, uint32_t& got) {
    buffer_.resize(size_t{frames} * channels());
    got = static_cast<uint32_t>(sf_readf_float(file_, buffer_.data(), frames));
    return buffer_;
  }

 private:
  static SndfileReader& Of(void* reader) { return *static_cast<SndfileReader*>(reader); }
  static sf_count_t Length(void* reader) {
    return static_cast<sf_count_t>(Of(reader).checked_.size());
  }
  static sf_count_t Seek(sf_count_t offset, int whence, void* reader) {
    SndfileReader& self = Of(reader);
    const sf_count_t from = whence == SEEK_SET   ? 0
                            : whence == SEEK_CUR ? self.at_
                                                 : static_cast<sf_count_t>(self.checked_.size());
    self.at_ = std::max<sf_count_t>(from + offset, 0);
    return self.at_;
  }
  static sf_count_t ReadBytes(void* bytes, sf_count_t count, void* reader) {
    SndfileReader& self = Of(reader);
    const auto got = static_cast<sf_count_t>(
        self.checked_.Read(static_cast<uint64_t>(self.at_), bytes,
                           static_cast<size_t>(std::max<sf_count_t>(count, 0))));
    self.at_ += got;
    return got;
  }
  static sf_count_t Write(const void*, sf_count_t, void*) { return 0; }
  static sf_count_t Tell(void* reader) { return Of(reader).at_; }

  SF_VIRTUAL_IO throughCheck_{Length, Seek, ReadBytes, Write, Tell};
  ReadableFile checked_;
  sf_count_t at_ = 0;  // where libsndfile reads next
  SF_INFO info_{};
  SNDFILE* file_ = nullptr;
  std::vector<float> buffer_;
};

// The first difference in the first `compared` frames as a sentence, or
// empty when every frame matches.
std::string CompareStream(ImportedFile& file, SndfileReader& reference, uint32_t referenceChannel0,
                          uint32_t requestFrames, uint64_t compared) {
  ReadPlan plan;
  plan.frames = compared;
  // libsndfile's frames hold all of its channels, as many as the file says.
  plan.requestFrames = std::clamp(kMaxReferenceSamples / reference.channels(), 1u, requestFrames);
  reference.Rewind();
  uint64_t done = 0;
  std::string difference;
  ReadAudio(file, plan, [&](const ChannelBuffers& buffers, uint32_t frames) {
    if (!difference.empty()) return;
    uint32_t got = 0;
    const std::vector<float>& expected = reference.Read(frames, got);
    if (got < frames) {
      difference = "libsndfile ends at frame " + std::to_string(done + got);
      return;
    }
    const auto mismatch = FirstMismatch(buffers.pointers(), buffers.channels(), expected.data(),
                                        reference.channels(), referenceChannel0, frames);
    if (mismatch) {
      char values[96];
      std::snprintf(values, sizeof values, "plug-in %.9g, libsndfile %.9g", mismatch->plugin,
                    mismatch->reference);
      difference = "differs at frame " + std::to_string(done + mismatch->frame) + ", channel " +
                   std::to_string(referenceChannel0 + mismatch->channel) + ": " + values;
    }
    done += frames;
  });
  return difference;
}

}  // namespace

bool VerifyAvailable() { return true; }

bool LibsndfileReads(const std::string& path) {
  const ReadableFile checked(PathFromArgument(path));
  if (!checked.problem().empty()) return false;
  SF_INFO info{};
  SNDFILE* file = OpenForReading(checked.reach(), info);
  if (file != nullptr) sf_close(file);
  return file != nullptr;
}

std::string VerifyWithLibsndfile(const Plugin& plugin, const std::string& path,
                                 uint32_t requestFrames, bool& same,
                                 const std::string& referencePath, std::optional<uint64_t> compared,
                                 const ReadableFile* checked) {
  SndfileReader reference(referencePath.empty() ? path : referencePath);
  const std::unique_ptr<ImportedFile> imported =
      checked != nullptr ? std::make_unique<ImportedFile>(plugin, PathFromArgument(path), *checked)
                         : std::make_unique<ImportedFile>(plugin, PathFromArgument(path));
  ImportedFile& file = *imported;
  const FileInfo together = file.GetFileInfo();
  same = false;
  const uint64_t reported = static_cast<uint64_t>(std::max<int64_t>(together.frames, 0));
  const uint64_t frames = compared ? *compared : reported;
  const auto read = static_cast<uint64_t>(std::max<int64_t>(reference.frames(), 0));
  if (compared ? reported < frames || read < frames : read != frames) {
    return "frame counts differ: plug-in " + std::to_string(reported) + ", libsndfile " +
           std::to_string(read) + (compared ? ", compared " + std::to_string(frames) : "");
  }
  if (AsLibsndfileReadsIt(together.sampleRate) != reference.rate()) {
    return "sample rates differ: plug-in " + ShortNumber(together.sampleRate) + ", libsndfile " +
           std::to_string(reference.rate());
  }
  std::string how;
  if (together.channels == reference.channels()) {
    if (auto difference = CompareStream(file, reference, 0, requestFrames, frames);
        !difference.empty()) {
      return difference;
    }
    how = "all channels together";
  } else if (together.channels < reference.channels() && reference.channels() > 2) {
    // More channels than the plug-in delivers together: one channel at a time.
    for (uint32_t c = 0; c < reference.channels(); ++c) {
      const FileInfo single = file.GetFileInfo(static_cast<int32_t>(c));
      const Result expected =
          c + 1 == reference.channels() ? Result::LastChannel : Result::MoreChannelsFollow;
      if (single.result != ToInt(expected) || single.channels != 1) {
        return "channel " + std::to_string(c) + ": GetFileInfo answered " +
               DescribeResult(single.result) + " with " + std::to_string(single.channels) +
               " channels, expected " + DescribeResult(ToInt(expected)) + " with 1";
      }
      if (auto difference = CompareStream(file, reference, c, requestFrames, frames);
          !difference.empty()) {
        return difference;
      }
    }
    how = "one channel at a time";
  } else {
    return "channel counts differ: plug-in " + std::to_string(together.channels) + ", libsndfile " +
           std::to_string(reference.channels());
  }
  same = true;
  return "identical, " +
         (frames < reported ? "the " + std::to_string(frames) + " frames present of " +
                                  std::to_string(reported) + ", "
                            : std::to_string(frames) + " frames of ") +
         std::to_string(reference.channels()) +
         (reference.channels() == 1 ? " channel (" : " channels (") + how + ")";
}

}  // namespace hvxhost
