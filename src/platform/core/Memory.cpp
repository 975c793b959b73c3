#include "platform/core/Memory.h"

#include <cstdio>

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#if defined(__unix__)
#include <unistd.h>
#endif

namespace cg {

HeapUsage ReadHeapUsage() {
  HeapUsage u;
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 33))
  const struct mallinfo2 m = mallinfo2();
  u.known = true;
  // Blocks above the mmap threshold are their own mappings: held and in use alike.
  u.inUse = m.uordblks + m.hblkhd;
  u.held = m.arena + m.hblkhd;
#endif
  return u;
}

size_t ResidentBytes() {
#if defined(__linux__)
  std::FILE* f = std::fopen("/proc/self/statm", "r");
  if (!f) return 0;
  unsigned long pages = 0, resident = 0;
  const int read = std::fscanf(f, "%lu %lu", &pages, &resident);
  std::fclose(f);
  if (read != 2) return 0;
  const long pageSize = sysconf(_SC_PAGESIZE);
  return pageSize > 0 ? static_cast<size_t>(resident) * static_cast<size_t>(pageSize) : 0;
#else
  return 0;
#endif
}

size_t ReleaseFreeHeap() {
#if defined(__GLIBC__) && !defined(CG_SANITIZED)
  // Under the sanitizers the heap is theirs, and glibc's own arena holds nothing to release.
  const size_t before = ResidentBytes();
  malloc_trim(0);
  const size_t after = ResidentBytes();
  return before > after ? before - after : 0;
#else
  return 0;
#endif
}

}  // namespace cg
