// The per-file reader: what the header said about the stored samples, the one
// block of stored frames held in memory, the delivery position and the
// channel map. The block is converted as it is delivered, straight into the
// host's buffers.
#pragma once

#include "aiff/comm_chunk.h"
#include "audio/convert/converter.h"
#include "host/sample_type.h"
#include "host/zut_file.h"

#include <cstdint>
#include <vector>

struct AudioHandler;

// Reads whole frames of `file` (null once the file was closed) into
// `destination`; 0 on success, negative when the file service failed.
// `framesDelivered` receives the whole frames read.
using ReadFramesFn = int32_t (*)(ZUT::File* file, const AudioHandler& handler, int64_t startFrame,
                                 uint32_t framesWanted, uint8_t* destination,
                                 uint32_t& framesDelivered);

// Stored bytes of one block at most.
inline constexpr uint32_t kBlockBytes = 32768;
// Channels delivered together at most.
inline constexpr uint32_t kMaxOutputChannels = 6;

struct AudioHandler {
  explicit AudioHandler(uint32_t maxOutputChannelsCap) : maxOutputChannels(maxOutputChannelsCap) {}
  AudioHandler(const AudioHandler&) = delete;
  AudioHandler& operator=(const AudioHandler&) = delete;

  void SetChannels(uint32_t source, uint32_t requested);
  void SelectSingleChannel(int32_t index);
  // Sizes the block for the frames of `comm`, chooses the converter and
  // marks that no block is loaded yet: the last step of reading the header.
  void SetUpBlocks(const aiff::CommChunk& comm);

  int64_t totalFrames = -1;
  uint32_t sourceChannels = 0;
  uint32_t outputChannels = 0;
  uint32_t bytesPerSample = 2;
  SampleType sampleType = SampleType::Int16LE;
  int32_t dataOffset = -1;
  uint32_t blockFrames = 0xFFFFFFFFu;
  uint32_t blockSamples = 0xFFFFFFFFu;
  int64_t blockStart = -1;
  int64_t position = -1;
  std::vector<int32_t> channelMap;
  bool remapChannels = false;
  ReadFramesFn readFrames = nullptr;
  uint32_t maxOutputChannels;
  std::vector<uint8_t> rawBlock;
  // The frames of a full block, blockSamples / sourceChannels, as many as
  // rawBlock holds: what a sequential load reads.
  uint32_t fullBlockFrames = 0;
  // Whether the header was read to its end, so that blocks can be loaded.
  bool headerRead = false;
  // The conversion of the stored frames, chosen with the blocks; empty for a
  // type without one and for a type whose width is not the stored one (a
  // file reported as Other), whose frames are never delivered.
  Converter converter;
  // Whether a block was loaded: before the first load there is none, whatever
  // blockStart and blockFrames hold.
  bool blockLoaded = false;
};
