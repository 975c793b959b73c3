/*
 * Registers each scene object in its runtime's slot table on construction and takes it out on
 * destruction, so an id resolves only while its object exists.
 */
#include "platform/scene/Object.h"

#include "platform/scene/Runtime.h"

namespace cg {

namespace {
uint64_t NextGeneration() {
  // Process-wide so that a handle from one runtime never matches an object of another.
  static uint64_t g = 0;
  return ++g;
}
}  // namespace

Object::Object(Runtime& runtime) : _runtime(&runtime) { _id = runtime.Objects().Add(this); }

Object::~Object() { _runtime->Objects().Remove(_id); }

ObjectId ObjectTable::Add(Object* o) {
  uint32_t slot;
  if (!_free.empty()) {
    slot = _free.back();
    _free.pop_back();
  } else {
    slot = static_cast<uint32_t>(_slots.size());
    _slots.push_back({});
  }
  _slots[slot] = {o, NextGeneration()};
  return {slot, _slots[slot].generation};
}

void ObjectTable::Remove(ObjectId id) {
  if (id.slot >= _slots.size() || _slots[id.slot].generation != id.generation) return;
  // Clearing the slot zeroes its generation, so a second Remove with the same id returns above and
  // cannot put the slot on the free list twice.
  _slots[id.slot] = {};
  _free.push_back(id.slot);
}

Object* ResolveObject(ObjectId id) {
  Runtime* r = Runtime::Current();
  return r ? r->Objects().Resolve(id) : nullptr;
}

}  // namespace cg
