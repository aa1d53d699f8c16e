/*
 * Drives an import plug-in through its single entry function, passing a selector and two
 * pointer-sized parameters, mostly addresses of zero-filled records. Plugin loads the library,
 * initialises it and gathers its format descriptions. ImportedFile then opens one file and hands
 * the private data it got from the plug-in back with every later request, until Release gives it
 * up. The library must stay loaded for as long as an ImportedFile uses it. Results that a request
 * does not expect become a Failure naming the file, the selector and the answer.
 */
#include "tools/hvxhost/plugin_session.h"

#include "host/result.h"
#include "hostsim/hostsim_control.h"
#include "tools/hvxhost/errors.h"
#include "tools/hvxhost/names.h"

#include <cstring>
#include <system_error>

namespace hvxhost {

namespace {

// A host record, zero-filled, of the size the plug-in may touch.
std::vector<unsigned char> Record(size_t size) { return std::vector<unsigned char>(size, 0); }

// The entry function takes integers, so addresses travel as intptr_t. Nothing keeps the object
// alive on the way: callers hold each record in a local until the call has returned.
template <typename P>
intptr_t Param(P* pointer) {
  return reinterpret_cast<intptr_t>(pointer);
}

// Text of a fixed-size field up to its NUL, or the whole field without one.
std::string FieldText(const unsigned char* bytes, size_t size) {
  const void* nul = std::memchr(bytes, 0, size);
  const size_t length =
      nul == nullptr ? size : static_cast<size_t>(static_cast<const unsigned char*>(nul) - bytes);
  return std::string(reinterpret_cast<const char*>(bytes), length);
}

// A list of NUL-terminated names that ends with an empty one.
std::vector<std::string> NameList(const unsigned char* bytes, size_t size) {
  std::vector<std::string> names;
  size_t at = 0;
  // For "AIF\0AIFF\0\0" the names start at 0 and 4, and the empty one at 9 ends the list. A last
  // name without a NUL moves `at` beyond size, which ends the loop as well.
  while (at < size) {
    std::string name = FieldText(bytes + at, size - at);
    if (name.empty()) break;
    at += name.size() + 1;
    names.push_back(std::move(name));
  }
  return names;
}

// Bounds the loop over formats when a plug-in never says NoMoreFormats. Indexes 0 to 63 are asked
// for, and the end has to be answered within them.
constexpr uint32_t kMaxFormats = 64;

std::string CallFailureText(const std::string& subject, Selector selector, int32_t result) {
  return subject + ": " + SelectorName(static_cast<uint32_t>(selector)) + " answered " +
         DescribeResult(result);
}

}  // namespace

Plugin::Plugin(const std::filesystem::path& path) : path_(path) {
  std::error_code ignored;
  // The error_code overload returns false instead of throwing, so a path that cannot be examined
  // gets this message too.
  if (!std::filesystem::exists(path_, ignored)) {
    throw Failure(path_.string() + ": no plug-in at this path");
  }
  library_ = hostsim_library_open(reinterpret_cast<const char*>(path_.u8string().c_str()));
  if (library_ == nullptr) throw Failure(path_.string() + ": cannot load the plug-in");
  entry_ = reinterpret_cast<XImportEntryFn>(hostsim_library_symbol(library_, "xImportEntry"));
  if (entry_ == nullptr) {
    hostsim_library_close(library_);
    throw Failure(path_.string() + ": the library exports no xImportEntry");
  }
  // A constructor that throws does not run its destructor. The library is open from here on, so
  // the catch below has to close it before passing the exception on.
  try {
    auto init = Record(InitRecord::minimumSize);
    const int32_t initResult = Call(Selector::Init, Param(init.data()), 0);
    // Init has a success code of its own; any result other than InitAccepted ends the loading.
    if (initResult != ToInt(Result::InitAccepted)) Fail(path_.string(), Selector::Init, initResult);

    for (uint32_t index = 0;; ++index) {
      if (index == kMaxFormats) {
        throw Failure(path_.string() + ": DescribeFormat never answered " +
                      DescribeResult(ToInt(Result::NoMoreFormats)));
      }
      // A new record for each index, so a field the plug-in leaves alone reads as zero and not as
      // the previous format's value.
      auto record = Record(FormatRecord::minimumSize);
      const int32_t result = Call(Selector::DescribeFormat, index, Param(record.data()));
      if (result == ToInt(Result::NoMoreFormats)) break;
      if (result != ToInt(Result::NoError)) Fail(path_.string(), Selector::DescribeFormat, result);
      FormatDescription format;
      format.type = FormatRecord::formatType::Get(record.data());
      format.secondType = FormatRecord::formatSecondType::Get(record.data());
      format.name =
          FieldText(FormatRecord::formatName::In(record.data()), FormatRecord::formatName::size);
      format.shortName = FieldText(FormatRecord::formatShortName::In(record.data()),
                                   FormatRecord::formatShortName::size);
      format.extensions = NameList(FormatRecord::formatExtensions::In(record.data()),
                                   FormatRecord::formatExtensions::size);
      formats_.push_back(std::move(format));
    }
  } catch (...) {
    hostsim_library_close(library_);
    throw;
  }
}

Plugin::~Plugin() { hostsim_library_close(library_); }

// The one way into the plug-in. The second argument is null for every selector, and the result is
// returned unjudged because the accepted codes differ from one selector to the next.
int32_t Plugin::Call(Selector selector, intptr_t param1, intptr_t param2) const {
  return entry_(static_cast<uint32_t>(selector), nullptr, param1, param2);
}

void Plugin::Fail(const std::string& subject, Selector selector, int32_t result) const {
  throw Failure(CallFailureText(subject, selector, result));
}

void Plugin::TrimFile(const std::filesystem::path& source, const std::filesystem::path& destination,
                      uint32_t start, uint32_t count) const {
  // Named locals, because the pointers taken from them below must stay valid until the call
  // returns.
  const std::u16string sourcePath = source.u16string();
  const std::u16string destinationPath = destination.u16string();
  auto sourceRecord = Record(TrimSourceRecord::minimumSize);
  TrimSourceRecord::sourcePath::Set(sourceRecord.data(), sourcePath.c_str());
  auto trimRecord = Record(TrimRecord::minimumSize);
  TrimRecord::trimRequested::Set(trimRecord.data(), 1);
  TrimRecord::startFrame::Set(trimRecord.data(), start);
  TrimRecord::frameCount::Set(trimRecord.data(), count);
  TrimRecord::destinationPath::Set(trimRecord.data(), destinationPath.c_str());
  const int32_t result =
      Call(Selector::TrimFile, Param(sourceRecord.data()), Param(trimRecord.data()));
  if (result != ToInt(Result::NoError)) Fail(source.string(), Selector::TrimFile, result);
}

// The path parameter is moved into path_, so hostPath_ is built from the member. That needs path_
// to be declared before hostPath_, as members are initialised in order of declaration.
ImportedFile::ImportedFile(const Plugin& plugin, std::filesystem::path path)
    : plugin_(plugin), path_(std::move(path)), hostPath_(path_.u16string()) {
  auto record = Record(OpenRecord::minimumSize);
  OpenRecord::filePath::Set(record.data(), hostPath_.c_str());
  OpenRecord::privateData::Set(record.data(), nullptr);
  const int32_t result = plugin_.Call(Selector::OpenFile, Param(&fileRef_), Param(record.data()));
  // The private data exists even when the open failed, and must be disposed of.
  privateData_ = OpenRecord::privateData::Get(record.data());
  if (result != ToInt(Result::NoError)) {
    // The throw below skips the destructor, so the private data is given up here.
    Release();
    std::error_code ignored;
    std::string message = CallFailureText(path_.string(), Selector::OpenFile, result);
    if (!std::filesystem::exists(path_, ignored)) message += ": no such file";
    throw Failure(message);
  }
}

ImportedFile::~ImportedFile() { Release(); }

// Closes the file before disposing of the private data, since CloseFile is still passed that data.
// Without private data neither call is made. Both results are ignored: this runs in the destructor
// and on the way to a throw. Clearing the pointer makes a second call do nothing.
void ImportedFile::Release() {
  if (privateData_ == nullptr) return;
  plugin_.Call(Selector::CloseFile, Param(&fileRef_), Param(privateData_));
  plugin_.Call(Selector::DisposePrivateData, Param(&fileRef_), Param(privateData_));
  privateData_ = nullptr;
}

// With a channel index the host is set to multiple sequences for this one request; without one the
// setting is off and index 0 is sent.
FileInfo ImportedFile::GetFileInfo(std::optional<int32_t> channelIndex) {
  hostsim_set_multiple_sequences(channelIndex.has_value() ? 1 : 0);
  auto record = Record(FileInfoRecord::minimumSize);
  FileInfoRecord::privateData::Set(record.data(), privateData_);
  FileInfoRecord::infoChannelIndex::Set(record.data(), channelIndex.value_or(0));
  const int32_t result = plugin_.Call(Selector::GetFileInfo, 0, Param(record.data()));
  // Set back before the result is judged, because Fail throws and would leave the setting on for
  // later requests.
  hostsim_set_multiple_sequences(0);
  // Three answers are successes. Which of them came is kept in info_.result, so a caller can tell
  // whether more channels follow.
  if (result != ToInt(Result::NoError) && result != ToInt(Result::MoreChannelsFollow) &&
      result != ToInt(Result::LastChannel)) {
    plugin_.Fail(path_.string(), Selector::GetFileInfo, result);
  }
  // info_ changes only after an accepted answer; a failure leaves the earlier description in
  // place.
  info_.result = result;
  info_.channels = FileInfoRecord::infoChannels::Get(record.data());
  info_.sampleRate = FileInfoRecord::infoSampleRate::Get(record.data());
  info_.sampleType = FileInfoRecord::infoSampleType::Get(record.data());
  info_.frames = FileInfoRecord::infoFrames::Get(record.data());
  return info_;
}

void ImportedFile::ImportAudio(int64_t start, uint32_t count, float* const* buffers) {
  auto record = Record(ImportAudioRecord::minimumSize);
  ImportAudioRecord::startFrame::Set(record.data(), start);
  ImportAudioRecord::frameCount::Set(record.data(), count);
  // The record's field takes float**, so the const on the array of pointers has to be cast away.
  ImportAudioRecord::channelBuffers::Set(record.data(), const_cast<float**>(buffers));
  ImportAudioRecord::privateData::Set(record.data(), privateData_);
  const int32_t result = plugin_.Call(Selector::ImportAudio, 0, Param(record.data()));
  if (result != ToInt(Result::NoError)) plugin_.Fail(path_.string(), Selector::ImportAudio, result);
}

void ImportedFile::ResetSequentialAudio() {
  auto record = Record(ImportAudioRecord::minimumSize);
  ImportAudioRecord::privateData::Set(record.data(), privateData_);
  const int32_t result = plugin_.Call(Selector::ResetSequentialAudio, 0, Param(record.data()));
  if (result != ToInt(Result::NoError)) {
    plugin_.Fail(path_.string(), Selector::ResetSequentialAudio, result);
  }
}

// Sends no start frame: the plug-in keeps the position itself, and ResetSequentialAudio is called
// before a new run, as ReadAudio does.
void ImportedFile::ReadSequentialAudio(uint32_t count, float* const* buffers) {
  auto record = Record(ImportAudioRecord::minimumSize);
  ImportAudioRecord::frameCount::Set(record.data(), count);
  ImportAudioRecord::channelBuffers::Set(record.data(), const_cast<float**>(buffers));
  ImportAudioRecord::privateData::Set(record.data(), privateData_);
  const int32_t result = plugin_.Call(Selector::ReadSequentialAudio, 0, Param(record.data()));
  if (result != ToInt(Result::NoError)) {
    plugin_.Fail(path_.string(), Selector::ReadSequentialAudio, result);
  }
}

bool ImportedFile::CanTrim() {
  auto record = Record(TrimCheckRecord::minimumSize);
  TrimCheckRecord::privateData::Set(record.data(), privateData_);
  const int32_t result = plugin_.Call(Selector::CheckTrim, Param(record.data()), 0);
  if (result == ToInt(Result::NoError)) return true;
  if (result == ToInt(Result::CannotTrim)) return false;
  // Any other answer is an error and not a "no"; Fail throws, so no value is needed after it.
  plugin_.Fail(path_.string(), Selector::CheckTrim, result);
}

}  // namespace hvxhost
