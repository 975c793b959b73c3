#pragma once
// A small multicast event. Subscribers run in the order they subscribed. Subscribing or
// unsubscribing while the event is being raised is allowed: a subscriber removed during a raise is
// not called afterwards, one added during a raise is first called by the next raise.
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace cg {

using SubscriptionId = uint64_t;

template <class... Args>
class Event {
 public:
  using Handler = std::function<void(Args...)>;

  SubscriptionId Subscribe(Handler h) {
    SubscriptionId id = ++_nextId;
    _handlers.push_back(std::make_unique<Entry>(Entry{id, std::move(h)}));
    return id;
  }

  // Unknown or already removed ids are ignored.
  void Unsubscribe(SubscriptionId id) {
    for (auto& e : _handlers) {
      if (e->id == id) {
        e->id = 0;
        _dirty = true;
      }
    }
    if (_raising == 0) Sweep();
  }

  void UnsubscribeAll() {
    for (auto& e : _handlers) e->id = 0;
    _dirty = true;
    if (_raising == 0) Sweep();
  }

  void Invoke(Args... args) {
    ++_raising;
    const size_t n = _handlers.size();
    for (size_t i = 0; i < n; ++i) {
      // Entries live on the heap, so a handler that subscribes (and grows the vector) does not
      // move the function that is running.
      Entry* e = _handlers[i].get();
      if (e->id != 0) e->fn(args...);
    }
    if (--_raising == 0) Sweep();
  }

  size_t Count() const {
    size_t c = 0;
    for (auto& e : _handlers) c += e->id != 0;
    return c;
  }

 private:
  struct Entry {
    SubscriptionId id;
    Handler fn;
  };
  void Sweep() {
    if (!_dirty) return;
    std::erase_if(_handlers, [](const std::unique_ptr<Entry>& e) { return e->id == 0; });
    _dirty = false;
  }

  std::vector<std::unique_ptr<Entry>> _handlers;
  SubscriptionId _nextId = 0;
  int _raising = 0;
  bool _dirty = false;
};

}  // namespace cg
