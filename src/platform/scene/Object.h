#pragma once
// Every scene object (nodes and components) is registered in its runtime's object table and can
// be referred to by a Handle, which answers null once the object is destroyed. Handles are what
// delayed work keeps across frames; bare pointers are only for the duration of a call.
#include <cstdint>
#include <string>
#include <vector>

namespace cg {

class Runtime;

struct ObjectId {
  uint32_t slot = 0;
  uint64_t generation = 0;  // 0 means "no object"; unique in the process, never reused
  bool operator==(const ObjectId&) const = default;
};

class Object {
 public:
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object();

  ObjectId Id() const { return _id; }
  Runtime& GetRuntime() const { return *_runtime; }
  // True once this object is queued by Destroy (end of frame) or is being destroyed right now
  // (DestroyImmediate, or the destruction of its node's tree). Ancestors are not consulted.
  bool IsDestroying() const { return _destroying || _destroyQueued; }

 protected:
  explicit Object(Runtime& runtime);

 private:
  friend class Runtime;
  friend class ObjectTable;
  friend class Node;
  friend class Component;
  Runtime* _runtime;
  ObjectId _id;
  bool _destroying = false;
  bool _destroyQueued = false;
};

// The runtime's slot table. Slots are reused; generations are not, so a stale handle never
// resolves to a newer object, not even one of another runtime.
class ObjectTable {
 public:
  ObjectId Add(Object* o);
  void Remove(ObjectId id);
  Object* Resolve(ObjectId id) const {
    if (id.generation == 0 || id.slot >= _slots.size()) return nullptr;
    const Slot& s = _slots[id.slot];
    return s.generation == id.generation ? s.object : nullptr;
  }
  size_t LiveCount() const { return _slots.size() - _free.size(); }

 private:
  struct Slot {
    Object* object = nullptr;
    uint64_t generation = 0;
  };
  std::vector<Slot> _slots;
  std::vector<uint32_t> _free;
};

// Resolves through the current runtime (Runtime::Current). Null when the object is gone or when
// no runtime is current.
Object* ResolveObject(ObjectId id);

template <class T>
class Handle {
 public:
  Handle() = default;
  Handle(std::nullptr_t) {}
  Handle(T* object) : _id(object ? static_cast<const Object*>(object)->Id() : ObjectId{}) {}  // NOLINT

  T* Get() const { return static_cast<T*>(ResolveObject(_id)); }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  // True when the handle was ever set, even if its object is gone now.
  bool IsSet() const { return _id.generation != 0; }
  ObjectId Id() const { return _id; }
  void Reset() { _id = {}; }

  bool operator==(const Handle& o) const { return _id == o._id; }
  bool operator==(const T* o) const { return Get() == o; }

 private:
  ObjectId _id;
};

}  // namespace cg
