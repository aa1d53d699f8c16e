// ZUT::Module of the stand-in. Resource data is handed out as a copy that
// ReleaseResourceData frees, so a caller that forgets the release, or reads
// after it, shows up as a leak or a use after free.
#include "host/zut_module.h"
#include "hostsim/hostsim_control.h"
#include "hostsim/resources.h"
#include "hostsim/text.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

namespace {

struct ModuleState {
  std::mutex mutex;
  std::set<std::pair<ZUT::UTF16String, int32_t>> hidden;  // (type name, id)
  std::vector<std::unique_ptr<unsigned char[]>> held;     // copies not yet released
  bool createFails = false;
};

ModuleState& State() {
  static ModuleState state;
  return state;
}

std::atomic<int32_t> liveModules{0};

}  // namespace

namespace ZUT {

Module::Module(void* instanceHandle) : instanceHandle_(instanceHandle) { ++liveModules; }

Module::~Module() { --liveModules; }

uint32_t Module::ModuleVersion() const { return 1; }

void* Module::InstanceHandle() const { return instanceHandle_; }

// A host service reports failure by its result, never by throwing.
const void* Module::LoadResourceData(int32_t id, const char16_t* typeName, int32_t& size) {
  size = 0;
  if (typeName == nullptr) return nullptr;
  try {
    ModuleState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (state.hidden.count({ZUT::UTF16String(typeName), id}) != 0) return nullptr;
    hostsim::ResourceBytes found;
    if (!hostsim::FindModuleResource(instanceHandle_, id, typeName, found) || found.size < 0) {
      return nullptr;
    }
    // One byte more than the data, so that an empty resource still has an address.
    auto copy = std::make_unique<unsigned char[]>(static_cast<size_t>(found.size) + 1);
    std::memcpy(copy.get(), found.data, static_cast<size_t>(found.size));
    state.held.push_back(std::move(copy));
    size = found.size;
    return state.held.back().get();
  } catch (...) {
    return nullptr;
  }
}

void Module::ReleaseResourceData(const void* data) {
  ModuleState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  auto it = std::find_if(state.held.begin(), state.held.end(),
                         [&](const auto& copy) { return copy.get() == data; });
  if (it != state.held.end()) state.held.erase(it);
}

int32_t Module::Create(void* instanceHandle, ObjectPtr<Module, AtomicValue>& out) {
  if (instanceHandle == nullptr) return -1;
  {
    ModuleState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (state.createFails) return -1;
  }
  // Called from a library's load-time entry, where nothing may be thrown.
  try {
    out.Reset(new Module(instanceHandle));
  } catch (...) {
    return -1;
  }
  return 0;
}

}  // namespace ZUT

extern "C" {

void hostsim_set_resource_hidden(const char* typeName, int32_t id, int hidden) {
  if (typeName == nullptr) return;
  ModuleState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  const std::pair<ZUT::UTF16String, int32_t> key{hostsim::Utf8ToUtf16(typeName), id};
  if (hidden != 0) {
    state.hidden.insert(key);
  } else {
    state.hidden.erase(key);
  }
}

void hostsim_set_module_create_fails(int fails) {
  ModuleState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  state.createFails = fails != 0;
}

int32_t hostsim_live_modules(void) { return liveModules.load(); }

int32_t hostsim_resources_held(void) {
  ModuleState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  return static_cast<int32_t>(state.held.size());
}

}  // extern "C"
