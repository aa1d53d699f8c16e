// Every selector's answer. Negative values other than the named ones are the
// host file service's own failures, passed through by the audio requests.
#pragma once

#include <cstdint>

enum class Result : int32_t {
  NoError = 0,
  AudioRequestRejected = 1,
  FileUnreadable = 2,
  UnsupportedSelector = 3,
  OutOfMemory = 4,
  MoreChannelsFollow = 18,
  LastChannel = 19,
  CannotTrim = 20,
  WriteFailed = 22,
  SourceHeaderUnreadable = 29,
  UnsupportedCompression = 30,
  SourceOpenFailed = 31,
  NoFramesRead = 38,
  Selector28Answer = 100,
  Selector36Answer = 101,
  NoMoreFormats = 301,
  InitAccepted = 400,
  SeekFailed = -1,
};

struct ResultInfo {
  Result value;
  const char* name;
};

// The one table of named results; SeekFailed is the -1 that a failed seek
// hands to the host.
inline constexpr ResultInfo kResults[] = {
    {Result::NoError, "NoError"},
    {Result::AudioRequestRejected, "AudioRequestRejected"},
    {Result::FileUnreadable, "FileUnreadable"},
    {Result::UnsupportedSelector, "UnsupportedSelector"},
    {Result::OutOfMemory, "OutOfMemory"},
    {Result::MoreChannelsFollow, "MoreChannelsFollow"},
    {Result::LastChannel, "LastChannel"},
    {Result::CannotTrim, "CannotTrim"},
    {Result::WriteFailed, "WriteFailed"},
    {Result::SourceHeaderUnreadable, "SourceHeaderUnreadable"},
    {Result::UnsupportedCompression, "UnsupportedCompression"},
    {Result::SourceOpenFailed, "SourceOpenFailed"},
    {Result::NoFramesRead, "NoFramesRead"},
    {Result::Selector28Answer, "Selector28Answer"},
    {Result::Selector36Answer, "Selector36Answer"},
    {Result::NoMoreFormats, "NoMoreFormats"},
    {Result::InitAccepted, "InitAccepted"},
    {Result::SeekFailed, "SeekFailed"},
};

// The name of a result, or null for a value the table lacks (a file service
// failure passed through).
constexpr const char* ResultName(int32_t value) {
  for (const ResultInfo& info : kResults) {
    if (static_cast<int32_t>(info.value) == value) return info.name;
  }
  return nullptr;
}

constexpr Result ToResult(int32_t value) { return static_cast<Result>(value); }
constexpr int32_t ToInt(Result value) { return static_cast<int32_t>(value); }
