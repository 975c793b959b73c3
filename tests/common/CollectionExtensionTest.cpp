/*
 * Checks the collection helpers: a random pick, an in-place shuffle, a lazily shuffled view, and
 * the small TryGet, Yield and ForEach. Three random sources are kept apart: Random draws from the
 * global generator, Shuffle from the system generator and Shuffled from new Guids. Tests that
 * predict an exact result seed the source concerned and replay the same draws on a reference, so
 * the number and order of draws matter as much as the outcome. Others check only properties, such
 * as the result being a permutation of its source.
 */
#include "common/CollectionExtension.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <list>
#include <numeric>
#include <ranges>
#include <stdexcept>
#include <string>
#include <vector>

namespace cg {
namespace {

// Element i holds the value i, which lets the Guid test below use a value as the index of its own
// key.
std::vector<int> Iota(int n) {
  std::vector<int> v(static_cast<size_t>(n));
  std::iota(v.begin(), v.end(), 0);
  return v;
}

// One call walks the range once, so for a shuffled view each call is an enumeration with its own
// order.
template <class R>
std::vector<int> Collect(R&& r) {
  std::vector<int> out;
  for (int x : r) out.push_back(x);
  return out;
}

// The copies are sorted, so the caller's order survives. Repeats count: {1, 1, 2} and {1, 2, 2} do
// not match.
bool IsPermutationOf(std::vector<int> a, std::vector<int> b) {
  std::ranges::sort(a);
  std::ranges::sort(b);
  return a == b;
}

// ---- Random -----------------------------------------------------------------------------------------

TEST(CollectionRandom, DrawsTheIndexFromTheGlobalGenerator) {
  const std::vector<std::string> list{"a", "b", "c", "d", "e"};
  for (uint64_t seed : {1ull, 42ull, 0xDEADBEEFull}) {
    // Both generators start from one seed and advance in step, so pick i agrees only if each call
    // makes a single Range(0, 5) draw; an extra draw would shift the picks after it.
    RandomGenerator reference(seed);
    Random::Seed(seed);
    for (int i = 0; i < 20; ++i) {
      const int expected = reference.Range(0, 5);
      // Comparing addresses shows that the result refers to the element inside the list and is not
      // a copy.
      EXPECT_EQ(&CollectionExtension::Random(list), &list[static_cast<size_t>(expected)]) << "seed " << seed;
    }
  }
}

TEST(CollectionRandom, OneElementListAlwaysGivesThatElement) {
  std::vector<int> one{17};
  for (int i = 0; i < 100; ++i) ASSERT_EQ(&CollectionExtension::Random(one), &one[0]);
}

// ---- Shuffle in place -------------------------------------------------------------------------------

// Written from the textbook, independently of the code under test.
std::vector<int> ReferenceFisherYates(std::vector<int> v, uint64_t seed) {
  RandomGenerator r(seed);
  // The upper bound of Range is left out: for n = 3 the draw is 0, 1 or 2 and that element swaps
  // with slot 2, then n = 2 settles slot 1. An element may swap with itself. Three elements cost
  // two draws.
  for (int n = static_cast<int>(v.size()); n > 1; --n) std::swap(v[static_cast<size_t>(r.Range(0, n))], v[static_cast<size_t>(n - 1)]);
  return v;
}

TEST(CollectionShuffle, MatchesFisherYatesFromTheEndWithSystemRandom) {
  for (int n : {2, 3, 10, 100}) {
    for (uint64_t seed : {7ull, 99ull, 123456789ull}) {
      std::vector<int> v = Iota(n);
      CollectionExtension::SeedSystemRandom(seed);
      CollectionExtension::Shuffle(v);
      EXPECT_EQ(v, ReferenceFisherYates(Iota(n), seed)) << "n " << n << " seed " << seed;
      EXPECT_TRUE(IsPermutationOf(v, Iota(n)));
    }
  }
}

TEST(CollectionShuffle, LeavesTheGlobalGeneratorAlone) {
  Random::Seed(5);
  std::vector<int> v = Iota(30);
  // A single draw from the global generator here would make its next output differ from the first
  // output of a fresh generator with seed 5.
  CollectionExtension::Shuffle(v);
  RandomGenerator reference(5);
  EXPECT_EQ(Random::Global().NextU64(), reference.NextU64());
}

TEST(CollectionShuffle, ZeroOrOneElementDrawsNothing) {
  for (int n : {0, 1}) {
    std::vector<int> v = Iota(n);
    CollectionExtension::SeedSystemRandom(11);
    CollectionExtension::Shuffle(v);
    EXPECT_EQ(v, Iota(n));
    // The shuffle must leave the system generator where the seed put it, so its next output is
    // still the first one of seed 11.
    EXPECT_EQ(CollectionExtension::SystemRandom().NextU64(), RandomGenerator(11).NextU64()) << "n " << n;
  }
}

TEST(CollectionShuffle, WorksOnFixedArrays) {
  std::array<int, 6> a{0, 1, 2, 3, 4, 5};
  CollectionExtension::SeedSystemRandom(3);
  CollectionExtension::Shuffle(a);
  EXPECT_EQ(std::vector<int>(a.begin(), a.end()), ReferenceFisherYates(Iota(6), 3));
}

// ---- Shuffled sequence ------------------------------------------------------------------------------

TEST(CollectionShuffled, OrdersByOneFreshGuidPerElement) {
  const std::vector<int> source = Iota(12);
  Guid::Seed(77);
  std::vector<Guid> keys;
  // One key per element, drawn in source order; a view that drew more keys or drew them in another
  // order would sort differently.
  for (size_t i = 0; i < source.size(); ++i) keys.push_back(Guid::New());
  std::vector<int> expected = source;
  std::ranges::sort(expected, [&](int a, int b) { return keys[static_cast<size_t>(a)] < keys[static_cast<size_t>(b)]; });

  // Seeding again rewinds the Guid stream, so the view gets the same twelve keys as the expected
  // order above.
  Guid::Seed(77);
  EXPECT_EQ(Collect(CollectionExtension::Shuffled(source)), expected);
}

TEST(CollectionShuffled, EachEnumerationDrawsANewOrder) {
  Guid::Seed(2024);
  const std::vector<int> source = Iota(20);
  auto view = CollectionExtension::Shuffled(source);
  const std::vector<int> first = Collect(view);
  const std::vector<int> second = Collect(view);
  EXPECT_TRUE(IsPermutationOf(first, source));
  EXPECT_TRUE(IsPermutationOf(second, source));
  EXPECT_NE(first, second) << "two equal orders of 20 elements: 1 in 20! by chance";
  EXPECT_NE(first, source);
}

TEST(CollectionShuffled, ReadsTheSourceWhenEnumeratedNotWhenMade) {
  std::vector<int> source{1, 2, 3};
  auto view = CollectionExtension::Shuffled(source);
  // The view must refer to the vector itself: this push may move the elements, which would leave
  // iterators taken earlier dangling.
  source.push_back(4);
  EXPECT_TRUE(IsPermutationOf(Collect(view), {1, 2, 3, 4}));
}

TEST(CollectionShuffled, TakesTemporariesAndLazyRanges) {
  // The temporary is gone once this statement ends, so the view has to own its elements to be
  // walked on the next line.
  auto owned = CollectionExtension::Shuffled(Iota(9));
  EXPECT_TRUE(IsPermutationOf(Collect(owned), Iota(9)));
  // A filtered range does not know its size in advance, so the shuffle has to find the elements by
  // walking it.
  auto evens = CollectionExtension::Shuffled(std::views::iota(0, 20) | std::views::filter([](int x) { return x % 2 == 0; }));
  EXPECT_TRUE(IsPermutationOf(Collect(evens), {0, 2, 4, 6, 8, 10, 12, 14, 16, 18}));
  EXPECT_TRUE(Collect(CollectionExtension::Shuffled(std::vector<int>{})).empty());
}

TEST(CollectionShuffled, ComposesWithStandardViews) {
  const std::vector<int> source = Iota(10);
  static_assert(std::ranges::forward_range<decltype(CollectionExtension::Shuffled(source))>);
  const std::vector<int> picked = Collect(CollectionExtension::Shuffled(source) | std::views::take(3));
  ASSERT_EQ(picked.size(), 3u);
  std::vector<int> distinct = picked;
  std::ranges::sort(distinct);
  // In sorted values equal ones are neighbours, and unique returns an empty tail only if it found
  // none, so the three picks are distinct.
  EXPECT_EQ(std::ranges::unique(distinct).begin(), distinct.end());
  for (int x : picked) EXPECT_TRUE(x >= 0 && x < 10);
}

TEST(CollectionShuffled, EarlierIteratorsSurviveALaterEnumeration) {
  const std::vector<int> source = Iota(8);
  auto view = CollectionExtension::Shuffled(source);
  auto it = view.begin();
  const int firstOfFirst = *it;
  (void)view.begin();
  // The second begin() draws another order. The first iterator must keep its own, so that order
  // cannot sit in a buffer which begin() overwrites.
  EXPECT_EQ(*it, firstOfFirst);
  std::vector<int> rest;
  // The end is asked of the view after the second enumeration, yet it must still stop the first
  // walk after its eight elements.
  for (; it != view.end(); ++it) rest.push_back(*it);
  EXPECT_TRUE(IsPermutationOf(rest, source));
}

// ---- TryGet, Yield, ForEach -------------------------------------------------------------------------

TEST(CollectionTryGet, AnswersNoneOutsideTheArray) {
  std::vector<int> v{10, 20, 30};
  struct Case {
    int64_t index;
    const int* expected;
  };
  // Index 3 is one past the last element. The 64-bit limits catch an index narrowed before the
  // check: cut to 32 bits, the minimum becomes 0 and would wrongly find v[0].
  const Case cases[] = {
      {-1, nullptr}, {0, &v[0]}, {2, &v[2]}, {3, nullptr}, {std::numeric_limits<int64_t>::min(), nullptr},
      {std::numeric_limits<int64_t>::max(), nullptr},
  };
  for (const Case& c : cases) EXPECT_EQ(CollectionExtension::TryGet(v, c.index), c.expected) << "index " << c.index;

  std::vector<int> empty;
  EXPECT_EQ(CollectionExtension::TryGet(empty, 0), nullptr);
  const int fixed[2] = {5, 6};
  EXPECT_EQ(CollectionExtension::TryGet(fixed, 1), &fixed[1]);
  EXPECT_EQ(CollectionExtension::TryGet(fixed, 2), nullptr);
}

TEST(CollectionYield, HoldsExactlyTheItem) {
  EXPECT_EQ(Collect(CollectionExtension::Yield(42)), std::vector<int>{42});
}

TEST(CollectionForEach, VisitsInOrderAndAnErrorStopsTheWalk) {
  std::list<int> seq{1, 2, 3, 4, 5};
  std::vector<int> seen;
  CollectionExtension::ForEach(seq, [&](int x) { seen.push_back(x); });
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4, 5}));

  seen.clear();
  // The callback records 3 before it throws, so 3 is seen while 4 and 5 are not, and the exception
  // reaches the caller.
  EXPECT_THROW(CollectionExtension::ForEach(seq,
                                            [&](int x) {
                                              seen.push_back(x);
                                              if (x == 3) throw std::runtime_error("stop");
                                            }),
               std::runtime_error);
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
}

}  // namespace
}  // namespace cg
