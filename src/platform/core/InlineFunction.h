#pragma once
// A move-only callable kept in a fixed inline buffer: storing one never allocates, which keeps
// delayed work (tween callbacks, delayed calls) off the heap in hot paths. A callable that does not
// fit is a compile error; capture a pointer or a handle instead of large state.
#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

namespace cg {

template <class Signature, size_t Capacity = 48>
class InlineFunction;

template <class R, class... Args, size_t Capacity>
class InlineFunction<R(Args...), Capacity> {
 public:
  InlineFunction() = default;
  InlineFunction(std::nullptr_t) {}

  template <class F, class D = std::decay_t<F>,
            class = std::enable_if_t<!std::is_same_v<D, InlineFunction> && std::is_invocable_r_v<R, D&, Args...>>>
  InlineFunction(F&& f) {  // NOLINT: implicit like std::function
    static_assert(sizeof(D) <= Capacity, "callable too large for InlineFunction; capture less");
    static_assert(alignof(D) <= alignof(std::max_align_t), "over-aligned callable");
    ::new (static_cast<void*>(_buf)) D(std::forward<F>(f));
    _ops = &OpsFor<D>::table;
  }

  InlineFunction(InlineFunction&& o) noexcept { MoveFrom(o); }
  InlineFunction& operator=(InlineFunction&& o) noexcept {
    if (this != &o) {
      Reset();
      MoveFrom(o);
    }
    return *this;
  }
  InlineFunction& operator=(std::nullptr_t) {
    Reset();
    return *this;
  }
  InlineFunction(const InlineFunction&) = delete;
  InlineFunction& operator=(const InlineFunction&) = delete;
  ~InlineFunction() { Reset(); }

  explicit operator bool() const { return _ops != nullptr; }
  R operator()(Args... args) { return _ops->invoke(_buf, std::forward<Args>(args)...); }

  void Reset() {
    if (_ops) {
      _ops->destroy(_buf);
      _ops = nullptr;
    }
  }

 private:
  struct Ops {
    R (*invoke)(void*, Args&&...);
    void (*move)(void* dst, void* src);
    void (*destroy)(void*);
  };
  template <class D>
  struct OpsFor {
    static R Invoke(void* p, Args&&... a) { return (*static_cast<D*>(p))(std::forward<Args>(a)...); }
    static void Move(void* dst, void* src) {
      ::new (dst) D(std::move(*static_cast<D*>(src)));
      static_cast<D*>(src)->~D();
    }
    static void Destroy(void* p) { static_cast<D*>(p)->~D(); }
    static constexpr Ops table{&Invoke, &Move, &Destroy};
  };

  void MoveFrom(InlineFunction& o) {
    if (o._ops) {
      o._ops->move(_buf, o._buf);
      _ops = o._ops;
      o._ops = nullptr;
    }
  }

  alignas(std::max_align_t) unsigned char _buf[Capacity];
  const Ops* _ops = nullptr;
};

}  // namespace cg
