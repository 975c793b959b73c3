#pragma once
// Base of the game's plain (non-scene) singletons: `class StockData : public Singleton<StockData>`.
// The instance is made on first access with T's parameterless constructor and lives until
// ResetForTests or the end of the process. Main thread only; no locking.
#include <cassert>
#include <memory>

namespace cg {

template <class T>
class Singleton {
 public:
  // The one instance, created on first access. Not allowed from inside T's own constructor.
  static T& I() {
    if (!_i) {
      assert(!_constructing && "Singleton<T>::I() called while T is being constructed");
      _constructing = true;
      // new, not make_unique: T may keep its constructor private and befriend Singleton<T>.
      _i.reset(new T());
      _constructing = false;
    }
    return *_i;
  }
  // True once I() has made the instance (and ResetForTests has not dropped it since).
  static bool Exists() { return _i != nullptr; }
  // Destroys the instance so the next I() starts afresh. For tests that build many runtimes in
  // one process; references obtained earlier dangle afterwards.
  static void ResetForTests() { _i.reset(); }

 protected:
  Singleton() = default;
  ~Singleton() = default;
  Singleton(const Singleton&) = delete;
  Singleton& operator=(const Singleton&) = delete;

 private:
  inline static std::unique_ptr<T> _i;
  inline static bool _constructing = false;
};

}  // namespace cg
