#pragma once
// Routines: C++20 coroutines that wait and continue, owned by a component.
//
//   Routine Blink::Run() {
//     co_await WaitSeconds(0.5f);      // game time: frozen while the time scale is 0
//     co_await WaitRealSeconds(1.f);   // real time
//     co_await NextFrame();
//     co_await EndOfFrame();
//     co_await WaitFixedStep();
//     co_await WaitUntil([&] { return ready; });
//     co_await Other();                // runs another routine to its end
//   }
//   StartRoutine(Run());
//
// A started routine runs at once up to its first wait. It ends when it returns, when it is
// stopped, when its component is destroyed or when the component's node is deactivated. Frames
// come from a free list, so starting routines in steady state does not touch the heap.
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <utility>

namespace cg {

class Component;
struct RoutineState;

enum class WaitKind : uint8_t { None, Seconds, RealSeconds, NextFrame, EndOfFrame, FixedStep, Until };

// Recycles coroutine frames by size class. Main thread only.
struct RoutineFrameAllocator {
  static void* Allocate(size_t size);
  static void Free(void* p, size_t size);
};

class [[nodiscard]] Routine {
 public:
  struct promise_type {
    RoutineState* state = nullptr;
    std::coroutine_handle<> continuation;

    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
      bool await_ready() noexcept { return false; }
      std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept;
      void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();

    static void* operator new(size_t size) { return RoutineFrameAllocator::Allocate(size); }
    static void operator delete(void* p, size_t size) { RoutineFrameAllocator::Free(p, size); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  Routine(Routine&& o) noexcept : _h(std::exchange(o._h, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      Destroy();
      _h = std::exchange(o._h, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { Destroy(); }

  bool Valid() const { return static_cast<bool>(_h); }
  Handle Release() { return std::exchange(_h, {}); }

  // Awaiting a routine runs it as a child; the parent continues when the child returns.
  struct ChildAwaiter {
    Handle child;
    bool await_ready() const noexcept { return !child; }
    std::coroutine_handle<> await_suspend(Handle parent) noexcept;
    void await_resume() const noexcept {}
    ~ChildAwaiter() {
      if (child) child.destroy();
    }
  };
  ChildAwaiter operator co_await() && { return ChildAwaiter{Release()}; }

 private:
  explicit Routine(Handle h) : _h(h) {}
  void Destroy() {
    if (_h) _h.destroy();
    _h = {};
  }
  Handle _h;
};

// What a routine waits for, kept in the runtime's scheduler entry.
struct RoutineState {
  Component* owner = nullptr;
  uint64_t id = 0;
  std::coroutine_handle<> root;
  std::coroutine_handle<> leaf;  // the innermost running child
  WaitKind wait = WaitKind::None;
  double until = 0.0;
  uint64_t frame = 0;
  bool (*predicate)(void*) = nullptr;
  void* predicateContext = nullptr;
  bool done = false;
  bool stopped = false;
};

namespace detail {
// Set by the awaiters below through the promise of the routine that waits.
void SuspendOn(RoutineState* s, std::coroutine_handle<> leaf, WaitKind kind, double amount);
}

struct WaitSeconds {
  explicit WaitSeconds(double seconds) : seconds(seconds) {}
  double seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const { detail::SuspendOn(h.promise().state, h, WaitKind::Seconds, seconds); }
  void await_resume() const noexcept {}
};

struct WaitRealSeconds {
  explicit WaitRealSeconds(double seconds) : seconds(seconds) {}
  double seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const {
    detail::SuspendOn(h.promise().state, h, WaitKind::RealSeconds, seconds);
  }
  void await_resume() const noexcept {}
};

struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const { detail::SuspendOn(h.promise().state, h, WaitKind::NextFrame, 0); }
  void await_resume() const noexcept {}
};

struct EndOfFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const { detail::SuspendOn(h.promise().state, h, WaitKind::EndOfFrame, 0); }
  void await_resume() const noexcept {}
};

struct WaitFixedStep {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const { detail::SuspendOn(h.promise().state, h, WaitKind::FixedStep, 0); }
  void await_resume() const noexcept {}
};

// Continues in the first frame (routine phase) in which the predicate holds; checked once per
// frame. A predicate that already holds continues at once without waiting.
template <class F>
struct WaitUntil {
  explicit WaitUntil(F f) : fn(std::move(f)) {}
  F fn;
  bool await_ready() { return fn(); }
  void await_suspend(Routine::Handle h) {
    RoutineState* s = h.promise().state;
    detail::SuspendOn(s, h, WaitKind::Until, 0);
    s->predicate = [](void* p) { return static_cast<WaitUntil*>(p)->fn(); };
    s->predicateContext = this;
  }
  void await_resume() const noexcept {}
};

// Identifies a started routine for StopRoutine. Empty when the routine ended during its start.
struct RoutineHandle {
  uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
};

}  // namespace cg
