#include "hostsim/lent_files.h"

#include "hostsim/hostsim_control.h"

#include <algorithm>
#include <mutex>
#include <thread>
#include <vector>

namespace hostsim {

namespace {

struct Lent {
  std::thread::id thread;
  ZUT::UTF16String path;
  intptr_t handle;
  const ZUT::File* holder;  // null while no file holds it
  bool withdrawn;           // kept only until its holder gives it back
};

std::mutex lentMutex;
std::vector<Lent> lent;  // guarded by lentMutex

}  // namespace

intptr_t TakeLent(const ZUT::File* file, const ZUT::UTF16String& path,
                  ZUT::FileAccessFlags::Type access, ZUT::FileShareModeFlags::Type share,
                  ZUT::FileCreateDispositionFlags::Type disposition) {
  if (access != ZUT::FileAccessFlags::Read || share != ZUT::FileShareModeFlags::Read ||
      disposition != ZUT::FileCreateDispositionFlags::OpenExisting) {
    return -1;
  }
  const std::lock_guard<std::mutex> lock(lentMutex);
  for (Lent& one : lent) {
    if (one.holder == nullptr && one.thread == std::this_thread::get_id() && one.path == path) {
      one.holder = file;
      return one.handle;
    }
  }
  return -1;
}

bool GiveBack(const ZUT::File* file) {
  const std::lock_guard<std::mutex> lock(lentMutex);
  const auto held =
      std::find_if(lent.begin(), lent.end(), [&](const Lent& one) { return one.holder == file; });
  if (held == lent.end()) return false;
  held->holder = nullptr;
  if (held->withdrawn) lent.erase(held);
  return true;
}

}  // namespace hostsim

extern "C" {

int hostsim_lend_file(const uint16_t* utf16Path, intptr_t handle) {
  try {
    ZUT::UTF16String path;
    for (const uint16_t* unit = utf16Path; *unit != 0; ++unit) path += static_cast<char16_t>(*unit);
    const std::lock_guard<std::mutex> lock(hostsim::lentMutex);
    hostsim::lent.push_back({std::this_thread::get_id(), std::move(path), handle, nullptr, false});
    return 0;
  } catch (...) {  // no memory: the file is opened as usual
    return -1;
  }
}

void hostsim_withdraw_file(intptr_t handle) {
  const std::lock_guard<std::mutex> lock(hostsim::lentMutex);
  for (auto one = hostsim::lent.begin(); one != hostsim::lent.end(); ++one) {
    if (one->handle != handle || one->withdrawn || one->thread != std::this_thread::get_id()) {
      continue;
    }
    if (one->holder == nullptr) {
      hostsim::lent.erase(one);
    } else {
      one->withdrawn = true;
    }
    return;
  }
}

}  // extern "C"
