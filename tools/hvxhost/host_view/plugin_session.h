// The host's side of the plug-in: loading it, Init and the format
// descriptions, then per file OpenFile, GetFileInfo, the audio requests,
// CloseFile and DisposePrivateData, in the order a host calls them. Every
// answer other than the expected ones becomes a Failure that names the file,
// the selector and the result.
#pragma once

#include "driver/plugin_library.h"
#include "driver/session.h"
#include "host/records.h"
#include "host/selector.h"
#include "tools/hvxhost/platform/host_path.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace hvxhost {

struct FormatDescription {
  uint32_t type = 0;
  uint32_t secondType = 0;
  std::string name;
  std::string shortName;
  std::vector<std::string> extensions;
};

class Plugin {
 public:
  // Loads the library, calls Init and DescribeFormat until NoMoreFormats.
  explicit Plugin(const std::filesystem::path& path);
  ~Plugin();
  Plugin(const Plugin&) = delete;
  Plugin& operator=(const Plugin&) = delete;

  const std::filesystem::path& path() const { return path_; }
  const std::vector<FormatDescription>& formats() const { return formats_; }

  XImportEntryFn entry() const { return library_->Entry(); }
  // Failure naming `subject`, the selector and the result.
  [[noreturn]] void Fail(const std::string& subject, Selector selector, int32_t result) const;

  // TrimFile from `source` into `destination`, frames [start, start + count).
  // A failure says why where the system tells: for a failed write, whether
  // the destination's folder can take a file of `bytesNeeded`.
  void TrimFile(const std::filesystem::path& source, const std::filesystem::path& destination,
                uint32_t start, uint32_t count, uint64_t bytesNeeded) const;

 private:
  std::filesystem::path path_;
  std::unique_ptr<driver::PluginLibrary> library_;
  std::vector<FormatDescription> formats_;
};

// GetFileInfo's answer as the driver reads it from the record.
using driver::FileInfo;

// One file from OpenFile to DisposePrivateData.
class ImportedFile {
 public:
  ImportedFile(const Plugin& plugin, std::filesystem::path path);
  // The file at `path` opened and checked already as `file`, which must live
  // as long as this object.
  ImportedFile(const Plugin& plugin, std::filesystem::path path, const ReadableFile& file);
  ~ImportedFile();
  ImportedFile(const ImportedFile&) = delete;
  ImportedFile& operator=(const ImportedFile&) = delete;

  const std::filesystem::path& path() const { return path_; }

  // With a channel index, the file is offered one channel at a time where the
  // plug-in supports it (files of more than two channels).
  FileInfo GetFileInfo(std::optional<int32_t> channelIndex = std::nullopt);
  // After a failed GetFileInfo: its result, and the sample rate if the
  // plug-in wrote one (not a number otherwise).
  const FileInfo& info() const { return info_; }

  // `buffers` holds info().channels pointers to `count` floats each.
  void ImportAudio(int64_t start, uint32_t count, float* const* buffers);
  void ResetSequentialAudio();
  void ReadSequentialAudio(uint32_t count, float* const* buffers);
  bool CanTrim();

 private:
  // The host path's file, held open already, lent to the host's file service
  // for as long as the session lasts: the plug-in's open of the file takes it
  // instead of opening the file again.
  class Lend {
   public:
    explicit Lend(const HostPath& path);
    ~Lend();
    Lend(const Lend&) = delete;
    Lend& operator=(const Lend&) = delete;

   private:
    intptr_t handle_ = -1;
  };

  void Open();
  void Release();

  const Plugin& plugin_;
  std::filesystem::path path_;
  HostPath hostPath_;
  Lend lend_;
  driver::Session session_;
  FileInfo info_;
};

}  // namespace hvxhost
