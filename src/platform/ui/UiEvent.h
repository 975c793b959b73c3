#pragma once
// The listener list of a control (a button's clicks, a toggle's changes). Listeners run in the
// order they were added. Unlike a plain event, a listener may destroy the control that raises it
// (closing the window it sits in, at once): the raise runs from a snapshot and stops as soon as
// the owner is gone. A listener removed during a raise is not called afterwards; one added during
// a raise is first called by the next raise.
#include "platform/core/Event.h"
#include "platform/scene/Object.h"

#include <functional>
#include <memory>
#include <vector>

namespace cg {

// Whether the object still exists; out of line so that this header needs no Runtime definition.
bool UiObjectAlive(Runtime& runtime, ObjectId id);

template <class... Args>
class UiEvent {
 public:
  using Listener = std::function<void(Args...)>;

  SubscriptionId AddListener(Listener f) {
    const SubscriptionId id = ++_nextId;
    _entries.push_back(std::make_shared<Entry>(Entry{id, std::move(f), true}));
    return id;
  }
  // Unknown ids are ignored.
  void RemoveListener(SubscriptionId id) {
    std::erase_if(_entries, [id](const std::shared_ptr<Entry>& e) {
      if (e->id != id) return false;
      e->live = false;
      return true;
    });
  }
  void RemoveAllListeners() {
    for (auto& e : _entries) e->live = false;
    _entries.clear();
  }
  size_t ListenerCount() const { return _entries.size(); }

  // Raises the event for `owner`; stops when a listener destroyed it.
  void Invoke(const Object& owner, Args... args) {
    if (_entries.empty()) return;
    const ObjectId ownerId = owner.Id();
    Runtime& rt = owner.GetRuntime();
    const std::vector<std::shared_ptr<Entry>> snapshot = _entries;
    for (const auto& e : snapshot) {
      if (!UiObjectAlive(rt, ownerId)) return;
      if (e->live) e->fn(args...);
    }
  }

 private:
  struct Entry {
    SubscriptionId id;
    Listener fn;
    bool live;
  };
  std::vector<std::shared_ptr<Entry>> _entries;
  SubscriptionId _nextId = 0;
};

}  // namespace cg
