#include "tools/hvxhost/host_view/verdict.h"

#include "host/result.h"
#include "host/sample_type.h"
#include "tools/hvxhost/platform/readable_file.h"
#include "tools/hvxhost/host_view/audio_stream.h"
#include "tools/hvxhost/cli/errors.h"
#include "tools/hvxhost/text/names.h"
#include "tools/hvxhost/text/path_text.h"

#include <algorithm>

namespace hvxhost {

namespace {

// A host's first look at a file: its opening frames, then its last one.
constexpr uint32_t kProbeFrames = 4096;

constexpr const char* kVerdictNames[kVerdicts] = {"imports", "truncated", "refused", "unreadable"};

}  // namespace

const char* VerdictName(Verdict verdict) { return kVerdictNames[static_cast<int>(verdict)]; }

Verdict VerdictNamed(std::string_view name) {
  for (int v = 0; v < kVerdicts; ++v) {
    if (name == kVerdictNames[v]) return static_cast<Verdict>(v);
  }
  return Verdict::Unreadable;
}

namespace {

HostReading Read(const Plugin& plugin, const std::filesystem::path& path,
                 const ReadableFile* checked, std::unique_ptr<ImportedFile>& session) {
  HostReading reading;
  std::unique_ptr<ImportedFile> opened;
  try {
    opened = checked != nullptr ? std::make_unique<ImportedFile>(plugin, path, *checked)
                                : std::make_unique<ImportedFile>(plugin, path);
    ImportedFile& file = *opened;
    try {
      reading.info = file.GetFileInfo();
    } catch (const CallFailure&) {
      reading.info = file.info();
      throw;
    }
    reading.opened = true;
    const uint64_t frames =
        reading.info.frames > 0 ? static_cast<uint64_t>(reading.info.frames) : 0;
    ChannelBuffers buffers(reading.info.channels, kProbeFrames);
    const auto first = static_cast<uint32_t>(std::min<uint64_t>(frames, kProbeFrames));
    if (first > 0) file.ImportAudio(0, first, buffers.pointers());
    if (frames > first) file.ImportAudio(static_cast<int64_t>(frames - 1), 1, buffers.pointers());
    session = std::move(opened);
  } catch (const CallFailure& failure) {
    reading.result = failure.result;
    reading.selector = SelectorName(failure.selector);
    reading.said = failure.what();
    reading.failure = WithoutPath(reading.said, PathText(path));
    // An import that failed leaves the session as it was: each request is
    // answered by its own position, so a truncated file is read on in it.
    if (reading.opened) session = std::move(opened);
  } catch (const Failure& failure) {
    reading.failure = WithoutPath(failure.what(), PathText(path));
  }
  return reading;
}

}  // namespace

HostReading ReadAsHost(const Plugin& plugin, const std::filesystem::path& path) {
  std::unique_ptr<ImportedFile> session;
  return Read(plugin, path, nullptr, session);
}

HostReading ReadAsHost(const Plugin& plugin, const std::filesystem::path& path,
                       std::unique_ptr<ImportedFile>& session) {
  return Read(plugin, path, nullptr, session);
}

HostReading ReadAsHost(const Plugin& plugin, const std::filesystem::path& path,
                       const ReadableFile& file) {
  std::unique_ptr<ImportedFile> session;
  return Read(plugin, path, &file, session);
}

Judgement Judge(const FileHeader& header, const HostReading& reading) {
  if (!header.opened) return {Verdict::Unreadable, header.problem};
  // Replaced by a device or a pipe once its header was read: the plug-in was
  // never given it.
  if (!reading.result && reading.failure.ends_with(kNotRegular)) {
    return {Verdict::Unreadable, kNotRegular};
  }
  // Opened in a width it cannot decode: its SampleType says Other.
  const bool undecoded =
      reading.opened && reading.info.sampleType == static_cast<uint32_t>(SampleType::Other);
  if (reading.opened && !undecoded && header.truncated()) {
    return {Verdict::Truncated, header.TruncationText()};
  }
  if (reading.failure.empty()) return {Verdict::Imports, ""};
  if (!header.problem.empty()) return {Verdict::Refused, header.problem};
  if (undecoded) {
    return {Verdict::Refused,
            std::to_string(header.sampleSize) +
                "-bit samples, which the plug-in does not decode (it reads 1 to 32 bits)"};
  }
  return {Verdict::Refused, reading.failure};
}

}  // namespace hvxhost
