/*
 * Open stores the private data that the later calls pass on, so it comes first. The calls that
 * take Channels size the caller's buffers, then hand raw pointers to the overload that builds the
 * request. Dispose clears the private data but keeps the file reference, which the next Open
 * passes along again.
 */
#include "driver/session.h"

#include <vector>

namespace driver {
namespace {

// Sizes every buffer before taking its address; resizing `out` later would leave the pointers
// dangling. Samples start at 0.0, and old contents of `out` are lost.
std::vector<float*> Allocate(Channels& out, uint32_t channels, uint32_t count) {
  out.assign(channels, std::vector<float>(count));
  std::vector<float*> pointers;
  for (auto& buffer : out) pointers.push_back(buffer.data());
  return pointers;
}

}  // namespace

int32_t Session::Open(const std::u16string& path) {
  OpenedFile opened = driver::Open(entry_, path, privateData_, fileRef_);
  fileRef_ = opened.fileRef;
  privateData_ = opened.privateData;
  return opened.result;
}

int32_t Session::Dispose() {
  // Makes a second Dispose harmless, so the destructor can follow an explicit one without calling
  // the plug-in again.
  if (privateData_ == nullptr) return 0;
  const int32_t result = driver::Dispose(entry_, fileRef_, privateData_);
  privateData_ = nullptr;
  return result;
}

FileInfo Session::GetFileInfo(int32_t channelIndex) {
  const FileInfoCall call = driver::GetFileInfo(entry_, privateData_, channelIndex);
  FileInfo info;
  info.result = call.result;
  info.channels = call.request.channels();
  info.sampleRate = call.request.sampleRate();
  info.sampleType = call.request.sampleType();
  info.frames = call.request.frames();
  info.onlyItsFieldsWritten = call.request.OnlyItsFieldsWritten();
  return info;
}

int32_t Session::Import(int64_t start, uint32_t count, uint32_t channels, Channels& out) {
  const std::vector<float*> pointers = Allocate(out, channels, count);
  return Import(start, count, pointers.data());
}

int32_t Session::ReadSequential(uint32_t count, float* const* buffers, int64_t* startUsed) {
  // The record's startFrame goes in as 0, so `startUsed` reads 0 if the call leaves that field
  // alone.
  ImportAudioRequest request(0, count, buffers, privateData_);
  const int32_t result = ReadSequentialAudio(entry_, request);
  if (startUsed != nullptr) *startUsed = request.startFrame();
  return result;
}

int32_t Session::ReadSequential(uint32_t count, uint32_t channels, Channels& out,
                                int64_t* startUsed) {
  const std::vector<float*> pointers = Allocate(out, channels, count);
  return ReadSequential(count, pointers.data(), startUsed);
}

int32_t Session::ResetSequential() {
  ImportAudioRequest request(0, 0, nullptr, privateData_);
  return ResetSequentialAudio(entry_, request);
}

int32_t Session::CheckTrim() {
  TrimCheckRequest request(privateData_);
  return driver::CheckTrim(entry_, request);
}

}  // namespace driver
