// Per-file state: owned by the plug-in from OpenFile to DisposePrivateData;
// the host keeps only its address.
#pragma once

#include "audio/audio_handler.h"
#include "host/zut_file.h"

#include <cstdint>
#include <memory>

struct ImporterPrivateData {
  std::unique_ptr<AudioHandler> handler;  // null until GetFileInfo
  int64_t sequentialPosition = 0;         // next frame of ReadSequentialAudio
  std::unique_ptr<ZUT::File> file;        // the current open; null after a close
};

// Closes and frees the private data's file object, if it holds one.
void CloseFileObject(ImporterPrivateData& privateData);
