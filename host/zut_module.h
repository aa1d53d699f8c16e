// The plug-in's module object, the host's reference-counted pointer to it, and
// the atomic count that pointer shares.
#pragma once

#include "host/host_api.h"

#include <atomic>
#include <cstdint>
#include <memory>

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

  // Takes ownership of a newly created object (null empties the pointer);
  // the object is deleted if the count cannot be allocated.
  void Reset(T* object) {
    std::unique_ptr<T> owned(object);
    ObjectPtr fresh;
    if (owned != nullptr) {
      fresh.count_ = new Count(1);
      fresh.object_ = owned.release();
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

// A loaded library as the host sees it: its instance handle and its resources.
class HOST_API Module {
 public:
  Module(const Module&) = delete;
  Module& operator=(const Module&) = delete;
  virtual ~Module();
  virtual uint32_t ModuleVersion() const;
  // The bytes of the resource of that id and type name (NUL-terminated
  // UTF-16), valid until passed to ReleaseResourceData; `size` is set to their
  // count. Null, with `size` 0, when the module has no such resource.
  virtual const void* LoadResourceData(int32_t id, const char16_t* typeName, int32_t& size);
  virtual void* InstanceHandle() const;
  // Gives back what LoadResourceData returned; null is ignored.
  virtual void ReleaseResourceData(const void* data);

  // Creates the module object of the library whose instance handle is given
  // and stores it in `out`; negative, with `out` unchanged, on failure.
  static int32_t Create(void* instanceHandle, ObjectPtr<Module, AtomicValue>& out);

 protected:
  explicit Module(void* instanceHandle);

 private:
  void* instanceHandle_;
};

}  // namespace ZUT
