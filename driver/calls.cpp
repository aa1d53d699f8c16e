/*
 * Wraps single plug-in calls: each function builds the request record, passes it to the entry and
 * hands back the answer, with the record itself where the caller needs to inspect it.
 */
#include "driver/calls.h"

namespace driver {

OpenedFile Open(XImportEntryFn entry, const std::u16string& path, void* privateData,
                FileRef fileRef) {
  OpenedFile opened(path.c_str(), privateData);
  opened.fileRef = fileRef;
  opened.result =
      Call(entry, Selector::OpenFile, Param(&opened.fileRef), Param(opened.request.data()));
  // Read back from the record, where the plug-in may have replaced the value passed in.
  opened.privateData = opened.request.privateData();
  return opened;
}

FileInfoCall GetFileInfo(XImportEntryFn entry, void* privateData,
                         std::optional<int32_t> channelIndex) {
  FileInfoCall call(privateData, channelIndex);
  call.result = Call(entry, Selector::GetFileInfo, 0, Param(call.request.data()));
  return call;
}

int32_t ImportFrames(XImportEntryFn entry, void* privateData, int64_t start,
                     ChannelBuffers& buffers) {
  ImportAudioRequest request(start, buffers.frames(), buffers.pointers(), privateData);
  return ImportAudio(entry, request);
}

int32_t ReadSequentialFrames(XImportEntryFn entry, void* privateData, ChannelBuffers& buffers) {
  // The start field is filled with 0; the buffers set the number of frames asked for.
  ImportAudioRequest request(0, buffers.frames(), buffers.pointers(), privateData);
  return ReadSequentialAudio(entry, request);
}

int32_t Trim(XImportEntryFn entry, const std::u16string& source, const std::u16string& destination,
             uint32_t start, uint32_t count) {
  // The request owns copies of both paths, which keeps the record's pointers valid during the
  // call.
  TrimRequest request(source, destination, start, count);
  return TrimFile(entry, request);
}

}  // namespace driver
