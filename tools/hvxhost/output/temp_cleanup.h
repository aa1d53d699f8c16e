// What an interruption must not leave behind: SIGINT and SIGTERM (and SIGHUP
// where there is one; on Windows Ctrl-C, Ctrl-Break and a closed console)
// pass the signal on to the registered worker processes and wait for them
// to end, remove every registered temporary file and end an unfinished
// progress line, then end the process as the signal would have.
#pragma once

#include <filesystem>

namespace hvxhost {

void RegisterTemporary(const std::filesystem::path& path);
void UnregisterTemporary(const std::filesystem::path& path);

// A worker process of this one, which an interrupted parent waits for, so
// that the worker's own temporary files are gone before the parent ends.
void RegisterWorker(long pid);
void UnregisterWorker(long pid);

// Whether this process has a line on standard error that is not yet ended.
void SetLineOpen(bool open);

}  // namespace hvxhost
