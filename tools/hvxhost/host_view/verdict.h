// What a host makes of a file, in the words scan, info and mend share:
// imports: OpenFile and GetFileInfo succeed and the first and last frames
//   arrive by ImportAudio;
// truncated: the plug-in opens it, but its sound data ends before its last
//   frame, so a host meets the end mid-way;
// refused: the plug-in answers a failure (a file without sound data among
//   them), with the reason in plain words;
// unreadable: the entry cannot be read at all (a broken link, no permission).
#pragma once

#include "tools/hvxhost/file/file_header.h"
#include "tools/hvxhost/host_view/plugin_session.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace hvxhost {

enum class Verdict { Imports, Truncated, Refused, Unreadable };
inline constexpr int kVerdicts = 4;

const char* VerdictName(Verdict verdict);
// The verdict of that name; Unreadable for a name that is none.
Verdict VerdictNamed(std::string_view name);

// How the plug-in read a file as a host first meets it.
struct HostReading {
  bool opened = false;            // OpenFile and GetFileInfo succeeded
  FileInfo info;                  // GetFileInfo's answer; after a refusal its result and rate
  std::optional<int32_t> result;  // the plug-in's answer to the call that failed
  std::string selector;           // that call
  std::string failure;            // what failed, without the file's name; empty if nothing
  std::string said;               // the same as the call said it, with the file's name
};

// OpenFile, GetFileInfo, then ImportAudio of the first frames and of the last
// one. Never throws for the file's sake: what fails is in the answer.
HostReading ReadAsHost(const Plugin& plugin, const std::filesystem::path& path);
// The same, handing out the session where OpenFile and GetFileInfo
// succeeded, so that a command that reads on opens the file no second time.
HostReading ReadAsHost(const Plugin& plugin, const std::filesystem::path& path,
                       std::unique_ptr<ImportedFile>& session);
// The same of the file at `path` opened and checked already as `file`, which
// the plug-in then reads without opening it again.
HostReading ReadAsHost(const Plugin& plugin, const std::filesystem::path& path,
                       const ReadableFile& file);

struct Judgement {
  Verdict verdict = Verdict::Unreadable;
  std::string reason;  // plain words; empty when it imports
};

// The verdict from hvxhost's look at the header and the plug-in's reading.
Judgement Judge(const FileHeader& header, const HostReading& reading);

}  // namespace hvxhost
