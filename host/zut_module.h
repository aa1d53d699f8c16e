// The plug-in's module object, the host's reference-counted pointer to it, and
// the atomic count that pointer shares.
#pragma once

#include "host/host_api.h"

#include <atomic>
#include <cstdint>

namespace ZUT {

class AtomicValue {
 public:
  explicit AtomicValue(int32_t value) : value_(value) {}
  int32_t Increment() { return value_.fetch_add(1, std::memory_order_relaxed) + 1; }
  int32_t Decrement() { return value_.fetch_sub(1, std::memory_order_acq_rel) - 1; }
  int32_t Get() const { return value_.load(std::memory_order_acquire); }

 private:
  std::atomic<int32_t> value_;
};

// Shared ownership of a T: copies share one Count; the last release deletes T.
template <typename T, typename Count>
class ObjectPtr {
 public:
  ObjectPtr() = default;
  ObjectPtr(const ObjectPtr& other) : object_(other.object_), count_(other.count_) {
    if (count_ != nullptr) count_->Increment();
  }
  ObjectPtr& operator=(const ObjectPtr& other) {
    if (this != &other) {
      ObjectPtr copy(other);
      Swap(copy);
    }
    return *this;
  }
  ~ObjectPtr() { Release(); }

  // Takes ownership of a newly created object (null empties the pointer).
  void Reset(T* object) {
    ObjectPtr fresh;
    if (object != nullptr) {
      fresh.count_ = new Count(1);
      fresh.object_ = object;
    }
    Swap(fresh);
  }

  T* Get() const { return object_; }
  T* operator->() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }
  int32_t UseCount() const { return count_ != nullptr ? count_->Get() : 0; }

 private:
  void Swap(ObjectPtr& other) {
    T* object = object_;
    Count* count = count_;
    object_ = other.object_;
    count_ = other.count_;
    other.object_ = object;
    other.count_ = count;
  }
  void Release() {
    if (count_ != nullptr && count_->Decrement() == 0) {
      delete object_;
      delete count_;
    }
    object_ = nullptr;
    count_ = nullptr;
  }

  T* object_ = nullptr;
  Count* count_ = nullptr;
};

class HOST_API Module {
 public:
  virtual ~Module();
  virtual uint32_t ModuleVersion() const;
  // Null when the module has no resource of that id and type; `size` is set
  // to the resource's size in bytes.
  virtual const void* LoadResourceData(int32_t id, const char16_t* typeName,
                                       int32_t& size);
  virtual void* InstanceHandle() const;
  virtual void ReleaseResourceData(const void* data);

  // Creates the module object for a loaded library and stores it in `out`.
  static int32_t Create(void* instanceHandle, ObjectPtr<Module, AtomicValue>& out);

 protected:
  explicit Module(void* instanceHandle);

 private:
  void* instanceHandle_;
};

}  // namespace ZUT
