/*
 * Drives an import plug-in through its entry function and turns its result codes into return
 * values, notes or exceptions. Constructing a Plugin loads the library, has Init accepted and
 * collects the format descriptions; an ImportedFile then opens one file in a session on that same
 * entry and passes requests to it. Unexpected results end in a CallFailure that carries the
 * selector and the result beside the text. An ImportedFile keeps a reference to its Plugin, so the
 * Plugin must outlive it.
 */
#include "tools/hvxhost/host_view/plugin_session.h"

#include "host/result.h"
#include "hostsim/hostsim_control.h"
#include "tools/hvxhost/platform/readable_file.h"
#include "tools/hvxhost/platform/write_problem.h"
#include "tools/hvxhost/cli/errors.h"
#include "tools/hvxhost/text/names.h"
#include "tools/hvxhost/text/path_text.h"
#include "tools/hvxhost/cli/verbosity.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>

namespace hvxhost {

namespace {

// Text of a fixed-size field up to its NUL, or the whole field without one.
std::string FieldText(const unsigned char* bytes, size_t size) {
  const void* nul = std::memchr(bytes, 0, size);
  // The search stops at the field's end, so a field filled to its last byte yields all its bytes
  // and nothing past it is read.
  const size_t length =
      nul == nullptr ? size : static_cast<size_t>(static_cast<const unsigned char*>(nul) - bytes);
  return std::string(reinterpret_cast<const char*>(bytes), length);
}

// A list of NUL-terminated names that ends with an empty one.
std::vector<std::string> NameList(const unsigned char* bytes, size_t size) {
  std::vector<std::string> names;
  size_t at = 0;
  while (at < size) {
    std::string name = FieldText(bytes + at, size - at);
    if (name.empty()) break;
    // Steps over the name and its NUL: \"aif\", \"aiff\" and an empty name start at 0, 4 and 9,
    // and the one at 9 ends the list. A last name without a NUL puts `at` one past the size, which
    // ends the loop too.
    at += name.size() + 1;
    names.push_back(std::move(name));
  }
  return names;
}

// Bounds the loop over a plug-in that never reports the end: indexes 0 to 63 are asked, and
// reaching 64 throws.
constexpr uint32_t kMaxFormats = 64;

std::string CallFailureText(const std::string& subject, Selector selector, int32_t result) {
  return subject + ": " + SelectorName(static_cast<uint32_t>(selector)) + " answered " +
         DescribeResult(result);
}

}  // namespace

Plugin::Plugin(const std::filesystem::path& path) : path_(path) {
  std::error_code ignored;
  if (!std::filesystem::exists(path_, ignored)) {
    throw Failure(path_.string() + ": no plug-in at this path");
  }
  // The path is handed over as UTF-8; the temporary string behind the pointer lasts until the
  // constructor has returned, no longer.
  library_ = std::make_unique<driver::PluginLibrary>(
      reinterpret_cast<const char*>(path_.u8string().c_str()));
  if (!library_->Opened()) throw Failure(path_.string() + ": cannot load the plug-in");
  if (!library_->Loaded()) throw Failure(path_.string() + ": the library exports no xImportEntry");

  driver::InitRequest init;
  const int32_t initResult = driver::Init(entry(), init);
  // Init has a success code of its own, so it is compared with InitAccepted and not with NoError
  // as the later calls are.
  if (initResult != ToInt(Result::InitAccepted)) Fail(path_.string(), Selector::Init, initResult);
  Note(ShowPath(path_) + ": Init answered " + DescribeResult(initResult));

  for (uint32_t index = 0;; ++index) {
    if (index == kMaxFormats) {
      throw Failure(path_.string() + ": DescribeFormat never answered " +
                    DescribeResult(ToInt(Result::NoMoreFormats)));
    }
    driver::FormatRequest request;
    const int32_t result = driver::DescribeFormat(entry(), index, request);
    if (result == ToInt(Result::NoMoreFormats)) {
      Note("DescribeFormat " + std::to_string(index) + " answered " + DescribeResult(result));
      break;
    }
    if (result != ToInt(Result::NoError)) Fail(path_.string(), Selector::DescribeFormat, result);
    // The request, and the record in it, last for one turn of the loop; the texts are copied into
    // strings that outlive it.
    const void* record = request.data();
    FormatDescription format;
    format.type = FormatRecord::formatType::Get(record);
    format.secondType = FormatRecord::formatSecondType::Get(record);
    format.name = FieldText(FormatRecord::formatName::In(record), FormatRecord::formatName::size);
    format.shortName =
        FieldText(FormatRecord::formatShortName::In(record), FormatRecord::formatShortName::size);
    format.extensions =
        NameList(FormatRecord::formatExtensions::In(record), FormatRecord::formatExtensions::size);
    Note("DescribeFormat " + std::to_string(index) + ": " + FourCharCode(format.type) + " / " +
         FourCharCode(format.secondType) + ", " + format.name);
    formats_.push_back(std::move(format));
  }
}

Plugin::~Plugin() = default;

// Leaves only by throwing, so callers need no return after it.
void Plugin::Fail(const std::string& subject, Selector selector, int32_t result) const {
  throw CallFailure(CallFailureText(subject, selector, result), static_cast<uint32_t>(selector),
                    result);
}

void Plugin::TrimFile(const std::filesystem::path& source, const std::filesystem::path& destination,
                      uint32_t start, uint32_t count, uint64_t bytesNeeded) const {
  const HostPath sourcePath(source, PathUse::Read);
  const HostPath destinationPath(destination, PathUse::Create);
  const int32_t result =
      driver::Trim(entry(), sourcePath.text(), destinationPath.text(), start, count);
  Note(ShowPath(source) + ": TrimFile answered " + DescribeResult(result));
  if (result == ToInt(Result::NoError)) return;
  // The plug-in's answer does not say why; the system does.
  std::string reason;
  // Only these two results are looked into further; with another result, or when no cause is
  // found, the message ends at the plug-in's answer.
  if (result == ToInt(Result::WriteFailed)) {
    reason = WriteProblem(FolderOf(destination), bytesNeeded);
  } else if (result == ToInt(Result::SourceOpenFailed)) {
    const ReadableFile checked(source);
    // Cleared first because a failed stream open need not set errno, and a value left by an
    // earlier call would be reported as the cause.
    errno = 0;
    std::ifstream probe(checked.reach(), std::ios::binary);
    // The file check's own finding comes first, then the system's error from the probe. If the
    // probe opens, the reason stays empty.
    reason = !checked.problem().empty() ? checked.problem()
             : !probe && errno != 0     ? std::generic_category().message(errno)
                                        : std::string();
  }
  std::string text = CallFailureText(source.string(), Selector::TrimFile, result);
  if (!reason.empty()) text += ": " + reason;
  throw CallFailure(text, static_cast<uint32_t>(Selector::TrimFile), result);
}

ImportedFile::Lend::Lend(const HostPath& path) {
  const ReadableFile* file = path.reader();
  if (file == nullptr) return;
  static_assert(sizeof(char16_t) == sizeof(uint16_t));
  // The handle is remembered only when the lending answered 0. Otherwise it stays -1 and the
  // destructor withdraws nothing.
  if (hostsim_lend_file(reinterpret_cast<const uint16_t*>(path.text().c_str()), file->handle()) ==
      0) {
    handle_ = file->handle();
  }
}

ImportedFile::Lend::~Lend() {
  if (handle_ != -1) hostsim_withdraw_file(handle_);
}

// Members are built in the order the class declares them, and each needs the one before: hostPath_
// reads path_, since the parameter has been moved from, and lend_ reads hostPath_. Destruction
// runs backwards, so the session ends before the lent handle is withdrawn.
ImportedFile::ImportedFile(const Plugin& plugin, std::filesystem::path path)
    : plugin_(plugin),
      path_(std::move(path)),
      hostPath_(path_, PathUse::Read),
      lend_(hostPath_),
      session_(plugin.entry()) {
  Open();
}

ImportedFile::ImportedFile(const Plugin& plugin, std::filesystem::path path,
                           const ReadableFile& file)
    : plugin_(plugin),
      path_(std::move(path)),
      hostPath_(path_, file),
      lend_(hostPath_),
      session_(plugin.entry()) {
  Open();
}

// Called from the constructors, so a throw here means the destructor never runs: the private data
// has to be released before the exception leaves.
void ImportedFile::Open() {
  const int32_t result = session_.Open(hostPath_.text());
  Note(ShowPath(path_) + ": OpenFile answered " + DescribeResult(result));
  if (result != ToInt(Result::NoError)) {
    // The private data exists even when the open failed, and must be disposed of.
    Release();
    std::error_code ignored;
    std::string message = CallFailureText(path_.string(), Selector::OpenFile, result);
    // Asked only after the failure, to add a likelier cause to the message; the plug-in's result
    // is reported either way.
    if (!std::filesystem::exists(path_, ignored)) message += ": no such file";
    throw CallFailure(message, static_cast<uint32_t>(Selector::OpenFile), result);
  }
}

ImportedFile::~ImportedFile() { Release(); }

// Closes before disposing, and does nothing when the session has no private data. The two results
// are only noted, not thrown, as this also runs in the destructor and on the way to Open's
// exception.
void ImportedFile::Release() {
  if (session_.privateData() == nullptr) return;
  const int32_t closed = session_.Close();
  const int32_t disposed = session_.Dispose();
  Note(ShowPath(path_) + ": CloseFile answered " + DescribeResult(closed) +
       ", DisposePrivateData " + DescribeResult(disposed));
}

FileInfo ImportedFile::GetFileInfo(std::optional<int32_t> channelIndex) {
  // This switch lies outside the session, so it is set for this one request and put back to 0
  // right after. Without a channel index it is 0 and the request goes out with index 0.
  hostsim_set_multiple_sequences(channelIndex.has_value() ? 1 : 0);
  const FileInfo info = session_.GetFileInfo(channelIndex.value_or(0));
  hostsim_set_multiple_sequences(0);
  // Three results count as success: the plain one and the two that tell whether more channels
  // follow.
  const bool answered = info.result == ToInt(Result::NoError) ||
                        info.result == ToInt(Result::MoreChannelsFollow) ||
                        info.result == ToInt(Result::LastChannel);
  Note(ShowPath(path_) + ": GetFileInfo" +
       (channelIndex ? " for channel " + std::to_string(*channelIndex) : std::string()) +
       " answered " + DescribeResult(info.result) +
       (answered ? ": " + Counted(info.channels, "channel") + ", " + ShortNumber(info.sampleRate) +
                       " Hz, " + SampleTypeName(info.sampleType) + ", " +
                       std::to_string(info.frames) + " frames"
                 : std::string()));
  if (!answered) {
    // The rate is written before the header is judged; it stays to be read.
    info_ = FileInfo{};
    info_.result = info.result;
    info_.sampleRate = info.sampleRate;
    plugin_.Fail(path_.string(), Selector::GetFileInfo, info.result);
  }
  info_ = info;
  return info_;
}

void ImportedFile::ImportAudio(int64_t start, uint32_t count, float* const* buffers) {
  const int32_t result = session_.Import(start, count, buffers);
  if (result != ToInt(Result::NoError)) plugin_.Fail(path_.string(), Selector::ImportAudio, result);
}

void ImportedFile::ResetSequentialAudio() {
  const int32_t result = session_.ResetSequential();
  if (result != ToInt(Result::NoError)) {
    plugin_.Fail(path_.string(), Selector::ResetSequentialAudio, result);
  }
}

void ImportedFile::ReadSequentialAudio(uint32_t count, float* const* buffers) {
  const int32_t result = session_.ReadSequential(count, buffers);
  if (result != ToInt(Result::NoError)) {
    plugin_.Fail(path_.string(), Selector::ReadSequentialAudio, result);
  }
}

bool ImportedFile::CanTrim() {
  const int32_t result = session_.CheckTrim();
  Note(ShowPath(path_) + ": CheckTrim answered " + DescribeResult(result));
  if (result == ToInt(Result::NoError)) return true;
  // CannotTrim is a valid no, not a failure. Any other result throws, so the function needs no
  // return at its end.
  if (result == ToInt(Result::CannotTrim)) return false;
  plugin_.Fail(path_.string(), Selector::CheckTrim, result);
}

}  // namespace hvxhost
