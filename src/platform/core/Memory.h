#pragma once
// The C heap as the operating system sees it. A long session frees most of what a level made
// once the level is over, but the allocator keeps the freed pages resident between the blocks
// that stay (caches, pools, the next level's units), so the resident size ratchets up at every
// level that needed more than the ones before. Handing the wholly free pages back at a quiet
// moment keeps it flat; nothing that is in use moves or is touched.
#include <cstddef>

namespace cg {

struct HeapUsage {
  bool known = false;   // false where the C library does not report its heap
  size_t inUse = 0;     // bytes of live allocations, the allocator's bookkeeping included
  size_t held = 0;      // bytes the heap has taken from the system, in use or free
  size_t FreeBytes() const { return held > inUse ? held - inUse : 0; }
};

// The heap's figures now; cheap (no walk of the heap's blocks beyond the allocator's own totals).
HeapUsage ReadHeapUsage();

// The resident size of this process in bytes, from /proc; 0 where there is none.
size_t ResidentBytes();

// Returns the heap's wholly free pages to the system (their contents are dropped; the address
// range stays reserved, so later allocations reuse it at the cost of page faults). Costs a walk
// of the free blocks, several milliseconds for a badly fragmented heap of tens of megabytes: call
// it at a transition (a level start), never per frame. Returns the drop of the resident size in bytes (0 when nothing could
// be released, or where the C library offers no such call).
size_t ReleaseFreeHeap();

}  // namespace cg
