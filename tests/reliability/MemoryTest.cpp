// A long session must not hold on to memory it no longer uses: the heap's free pages go back to
// the system (ReleaseFreeHeap), and the game does that when a level starts (MemoryKeeper).
#include "flow/GameController.h"
#include "platform/core/Memory.h"
#include "presentation/MemoryKeeper.h"
#include "support/GameRun.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace cg {
namespace {

constexpr size_t kMiB = 1024 * 1024;

// Fills `megabytes` of small blocks (far below the size the C library maps on its own, so they
// come from the heap itself), then frees them all but the last one, which keeps the heap from
// shrinking at its end: the freed pages stay resident inside the heap, as a finished
// level's do between the blocks that outlive it.
struct FreedInsideHeap {
  explicit FreedInsideHeap(size_t megabytes) {
    constexpr size_t kBlock = 16 * 1024;
    blocks.reserve(megabytes * kMiB / kBlock);
    for (size_t i = 0; i < megabytes * kMiB / kBlock; ++i) {
      blocks.emplace_back(new char[kBlock]);
      std::memset(blocks.back().get(), static_cast<int>(i), kBlock);  // resident, not just reserved
    }
    // The last block made lies at the heap's end; it stays.
    pin = std::move(blocks.back());
    blocks.pop_back();
    std::memset(pin.get(), 1, kBlock);
    residentFull = ResidentBytes();
    blocks.clear();
  }
  std::vector<std::unique_ptr<char[]>> blocks;
  std::unique_ptr<char[]> pin;
  size_t residentFull = 0;
};

bool HeapIsOurs() {
#if defined(__GLIBC__) && !defined(CG_SANITIZED)
  return true;
#else
  return false;
#endif
}

TEST(Memory, FreedPagesInsideTheHeapStayResidentUntilReleased) {
  if (!HeapIsOurs() || ResidentBytes() == 0) GTEST_SKIP() << "needs the C library's own heap and /proc";
  FreedInsideHeap heap(48);
  const HeapUsage freed = ReadHeapUsage();
  ASSERT_TRUE(freed.known);
  EXPECT_GE(freed.FreeBytes(), 40 * kMiB) << "the freed blocks are free space of the heap";
  const size_t residentFreed = ResidentBytes();
  EXPECT_GT(residentFreed + 8 * kMiB, heap.residentFull) << "freeing alone hands next to nothing back";

  const size_t dropped = ReleaseFreeHeap();
  const size_t residentReleased = ResidentBytes();
  EXPECT_GE(dropped, 40 * kMiB);
  EXPECT_LE(residentReleased + 40 * kMiB, residentFreed);
  // What is still in use is untouched.
  EXPECT_EQ(heap.pin[0], 1);
  EXPECT_EQ(heap.pin[16 * 1024 - 1], 1);
}

TEST(Memory, ReleasingTwiceHasNothingLeftTheSecondTime) {
  if (!HeapIsOurs() || ResidentBytes() == 0) GTEST_SKIP() << "needs the C library's own heap and /proc";
  FreedInsideHeap heap(16);
  ReleaseFreeHeap();
  EXPECT_LT(ReleaseFreeHeap(), 4 * kMiB);
}

TEST(Memory, ResidentSizeAndHeapFiguresAreConsistent) {
  if (!HeapIsOurs()) GTEST_SKIP() << "needs the C library's own heap";
  const HeapUsage u = ReadHeapUsage();
  ASSERT_TRUE(u.known);
  EXPECT_GT(u.inUse, 0u);
  EXPECT_GE(u.held, u.inUse);
  EXPECT_EQ(u.FreeBytes(), u.held - u.inUse);
  EXPECT_EQ(HeapUsage{}.FreeBytes(), 0u);
}

// The real game: the keeper is in the gameplay scene and releases at each level start, not at a
// revival (the level goes on) nor when a level ends.
struct KeptRun {
  KeptRun() {
    EXPECT_TRUE(run.Boot());
    if (Node* n = run.rt.FindNode("MemoryKeeper")) keeper = n->GetComponent<MemoryKeeper>();
  }
  test::GameRun run;
  MemoryKeeper* keeper = nullptr;
};

TEST(MemoryKeeper, ReleasesWhenALevelStartsButNotAtARevivalOrAnEnd) {
  KeptRun k;
  ASSERT_NE(k.keeper, nullptr) << "the gameplay scene has a MemoryKeeper node";
  k.keeper->releaseAboveMegabytes = 0.f;  // the test heap's free part may be small
  EXPECT_EQ(k.keeper->releases, 0) << "the main menu releases nothing";
  ASSERT_TRUE(k.run.Tap("StartLevelButton"));
  ASSERT_TRUE(GameController::instance->inGame);
  EXPECT_EQ(k.keeper->releases, 1);

  GameController::instance->GameStatusChanged.Invoke(true, true);
  EXPECT_EQ(k.keeper->releases, 1) << "a revival goes on with the same level";
  GameController::instance->GameStatusChanged.Invoke(false, false);
  EXPECT_EQ(k.keeper->releases, 1) << "a level's end still holds the level";
}

TEST(MemoryKeeper, AHeapWithLittleFreeIsLeftAlone) {
  KeptRun k;
  ASSERT_NE(k.keeper, nullptr);
  const HeapUsage heap = ReadHeapUsage();
  if (!heap.known) GTEST_SKIP() << "the C library does not report its heap";
  k.keeper->releaseAboveMegabytes = static_cast<float>(heap.FreeBytes() / kMiB + 1024);
  EXPECT_FALSE(k.keeper->Release());
  EXPECT_EQ(k.keeper->releases, 0);
  k.keeper->releaseAboveMegabytes = 0.f;
  EXPECT_TRUE(k.keeper->Release());
  EXPECT_EQ(k.keeper->releases, 1);
}

}  // namespace
}  // namespace cg
