#pragma once
// Counts every heap allocation of a benchmark program by replacing the global operator new and
// delete (Bullet's memory goes through them too). Include it in exactly one file of each benchmark
// executable. The replacements pair malloc with free on purpose, which the compiler cannot see.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

#include <cstddef>
#include <cstdlib>
#include <new>

namespace cg::bench {

// Allocations counted so far; a benchmark takes differences or resets it before a measurement.
inline std::size_t g_allocationCount = 0;
// Counting pauses while false (setup a benchmark does not want to measure).
inline bool g_countAllocations = true;

inline std::size_t AllocationCount() { return g_allocationCount; }

inline void* CountedAllocate(std::size_t n, std::size_t align) {
  if (g_countAllocations) ++g_allocationCount;
  if (n == 0) n = 1;
  void* p = align > alignof(std::max_align_t) ? std::aligned_alloc(align, (n + align - 1) / align * align)
                                              : std::malloc(n);
  if (!p) throw std::bad_alloc();
  return p;
}

}  // namespace cg::bench

void* operator new(std::size_t n) { return cg::bench::CountedAllocate(n, 0); }
void* operator new[](std::size_t n) { return cg::bench::CountedAllocate(n, 0); }
void* operator new(std::size_t n, std::align_val_t a) { return cg::bench::CountedAllocate(n, static_cast<std::size_t>(a)); }
void* operator new[](std::size_t n, std::align_val_t a) { return cg::bench::CountedAllocate(n, static_cast<std::size_t>(a)); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
