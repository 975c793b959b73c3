/*
 * Recycles coroutine frames through free lists per size class and passes control between a routine
 * and the child it awaits. Both share one RoutineState whose leaf names the innermost routine, the
 * one to resume. When a child ends, its continuation takes over; when the root ends, the state is
 * marked done.
 */
#include "platform/scene/Routine.h"

#include "platform/core/Log.h"
#include "platform/scene/Runtime.h"

#include <array>
#include <cstdlib>
#include <new>

namespace cg {

namespace {
// Frames are rounded up to 64-byte classes; larger than the biggest class goes to the heap.
constexpr size_t kClassBytes = 64;
constexpr size_t kClasses = 32;  // up to 2 KiB
struct FreeNode {
  FreeNode* next;
};
std::array<FreeNode*, kClasses>& FreeLists() {
  static std::array<FreeNode*, kClasses> lists{};
  return lists;
}
}  // namespace

void* RoutineFrameAllocator::Allocate(size_t size) {
  // Rounds up: 65 bytes give class 2, kept in list 1 as 128-byte blocks, while 2049 bytes give
  // class 33 and bypass the lists.
  const size_t cls = (size + kClassBytes - 1) / kClassBytes;
  if (cls == 0 || cls > kClasses) return ::operator new(size);
  auto& head = FreeLists()[cls - 1];
  if (head) {
    FreeNode* n = head;
    head = n->next;
    return n;
  }
  return ::operator new(cls * kClassBytes);
}

void RoutineFrameAllocator::Free(void* p, size_t size) {
  const size_t cls = (size + kClassBytes - 1) / kClassBytes;
  if (cls == 0 || cls > kClasses) {
    ::operator delete(p);
    return;
  }
  auto* n = static_cast<FreeNode*>(p);
  n->next = FreeLists()[cls - 1];
  FreeLists()[cls - 1] = n;
}

std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(
    std::coroutine_handle<promise_type> h) noexcept {
  promise_type& p = h.promise();
  if (p.continuation) {
    if (p.state) p.state->leaf = p.continuation;
    return p.continuation;
  }
  if (p.state) p.state->done = true;
  return std::noop_coroutine();
}

void Routine::promise_type::unhandled_exception() {
  try {
    throw;
  } catch (const std::exception& e) {
    Log::Error(std::string("a routine ended with an error: ") + e.what());
  } catch (...) {
    Log::Error("a routine ended with an unknown error");
  }
  if (state) state->stopped = true;
}

std::coroutine_handle<> Routine::ChildAwaiter::await_suspend(Handle parent) noexcept {
  RoutineState* s = parent.promise().state;
  // The child needs the state before it runs, because its own waits are recorded there through its
  // promise.
  child.promise().state = s;
  child.promise().continuation = parent;
  if (s) s->leaf = child;
  return child;
}

}  // namespace cg
