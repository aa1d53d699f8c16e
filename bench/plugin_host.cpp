/*
 * Loads the plug-in library and sends it requests through its single entry point, with the
 * arguments packed into zeroed byte records. PluginFile opens a file in its constructor, keeps the
 * private data the open record brings back, hands that to each later request and gives it up in
 * its destructor. It holds only a reference to its PluginLibrary, which therefore has to outlive
 * it.
 */
#include "bench/plugin_host.h"

#include "host/selector.h"
#include "host/records.h"
#include "hostsim/hostsim_control.h"

#include <array>

namespace bench {
namespace {

constexpr uint32_t Sel(Selector selector) { return static_cast<uint32_t>(selector); }

}  // namespace

PluginLibrary::PluginLibrary(const std::string& path) {
  // If the library does not open, entry_ stays null and Loaded() answers false. Check that first,
  // since Call uses the pointer untested.
  library_ = hostsim_library_open(path.c_str());
  if (library_ != nullptr) {
    entry_ = reinterpret_cast<XImportEntryFn>(hostsim_library_symbol(library_, "xImportEntry"));
  }
}

PluginLibrary::~PluginLibrary() {
  if (library_ != nullptr) hostsim_library_close(library_);
}

int32_t PluginLibrary::Call(uint32_t selector, intptr_t param1, intptr_t param2) const {
  return entry_(selector, nullptr, param1, param2);
}

int32_t PluginLibrary::Trim(const std::filesystem::path& source,
                            const std::filesystem::path& destination, uint32_t startFrame,
                            uint32_t frameCount) const {
  // The records are given c_str() pointers, so both strings are named locals that last until Call
  // returns.
  const std::u16string sourcePath = source.u16string();
  const std::u16string destinationPath = destination.u16string();
  std::array<uint8_t, 64> sourceRecord{};
  std::array<uint8_t, 64> trimRecord{};
  TrimSourceRecord::sourcePath::Set(sourceRecord.data(), sourcePath.c_str());
  TrimRecord::trimRequested::Set(trimRecord.data(), 1);
  TrimRecord::startFrame::Set(trimRecord.data(), startFrame);
  TrimRecord::frameCount::Set(trimRecord.data(), frameCount);
  TrimRecord::destinationPath::Set(trimRecord.data(), destinationPath.c_str());
  return Call(Sel(Selector::TrimFile), sourceRecord.data(), trimRecord.data());
}

PluginFile::PluginFile(const PluginLibrary& plugin, const std::filesystem::path& path)
    : plugin_(plugin), path_(path.u16string()) {
  std::array<uint8_t, 64> openRecord{};
  OpenRecord::filePath::Set(openRecord.data(), path_.c_str());
  status_ = plugin_.Call(Sel(Selector::OpenFile), &fileRef_, openRecord.data());
  privateData_ = OpenRecord::privateData::Get(openRecord.data());
  // Without private data there is nothing to ask about: channels and frames stay 0 and Status()
  // keeps the answer to OpenFile.
  if (status_ != 0 || privateData_ == nullptr) return;

  std::array<uint8_t, 1024> infoRecord{};
  FileInfoRecord::privateData::Set(infoRecord.data(), privateData_);
  // Both arguments are passed as integers to select the plain overload, because the template takes
  // two pointers.
  status_ = plugin_.Call(Sel(Selector::GetFileInfo), intptr_t{0},
                         reinterpret_cast<intptr_t>(infoRecord.data()));
  outputChannels_ = FileInfoRecord::infoChannels::Get(infoRecord.data());
  frames_ = FileInfoRecord::infoFrames::Get(infoRecord.data());
}

PluginFile::~PluginFile() {
  // The test is on the private data, not the status, so a file whose GetFileInfo failed is still
  // closed. Disposal comes last because CloseFile takes the same pointer.
  if (privateData_ != nullptr) {
    plugin_.Call(Sel(Selector::CloseFile), &fileRef_, privateData_);
    plugin_.Call(Sel(Selector::DisposePrivateData), &fileRef_, privateData_);
  }
}

int32_t PluginFile::Import(int64_t startFrame, uint32_t frameCount, float* const* buffers) const {
  std::array<uint8_t, 32> record{};
  ImportAudioRecord::startFrame::Set(record.data(), startFrame);
  ImportAudioRecord::frameCount::Set(record.data(), frameCount);
  // The field takes a float**, so the cast drops const from the array of pointers; the samples
  // were writable already.
  ImportAudioRecord::channelBuffers::Set(record.data(), const_cast<float**>(buffers));
  ImportAudioRecord::privateData::Set(record.data(), privateData_);
  return plugin_.Call(Sel(Selector::ImportAudio), intptr_t{0},
                      reinterpret_cast<intptr_t>(record.data()));
}

}  // namespace bench
