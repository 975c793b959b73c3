#pragma once
// Collection helpers whose random source is part of their contract:
//   Random    draws from the program's global generator (cg::Random), so it follows --seed with
//             everything else that uses that generator;
//   Shuffle   (in place) draws from SystemRandom, the collection generator of its own;
//   Shuffled  (lazy) orders by fresh GUID keys, drawn anew on every enumeration.
// Main thread only.
#include "platform/core/Random.h"

#include <algorithm>
#include <cassert>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <ranges>
#include <utility>
#include <vector>

namespace cg {

// A view of a sequence in an order that is drawn each time the view is enumerated: begin() reads
// the source as it is then, gives every element a new random GUID and sorts by it. Each begin()
// makes an ordering of its own, held by the iterators it hands out, so earlier iterators stay valid.
// Elements are copied into the ordering. Holds an lvalue source by reference (the source must
// outlive the view) and an rvalue source by value.
template <std::ranges::view V>
  requires std::ranges::input_range<V> && std::copy_constructible<std::ranges::range_value_t<V>>
class ShuffledView : public std::ranges::view_interface<ShuffledView<V>> {
 public:
  using value_type = std::ranges::range_value_t<V>;

  class Iterator {
   public:
    using value_type = ShuffledView::value_type;
    using difference_type = std::ptrdiff_t;
    using iterator_concept = std::forward_iterator_tag;

    Iterator() = default;
    const value_type& operator*() const { return (*_order)[_index]; }
    const value_type* operator->() const { return &(*_order)[_index]; }
    Iterator& operator++() {
      ++_index;
      return *this;
    }
    Iterator operator++(int) {
      Iterator old = *this;
      ++_index;
      return old;
    }
    bool operator==(const Iterator& o) const { return _order == o._order && _index == o._index; }
    bool operator==(std::default_sentinel_t) const { return !_order || _index >= _order->size(); }

   private:
    friend class ShuffledView;
    std::shared_ptr<const std::vector<value_type>> _order;
    size_t _index = 0;
  };

  explicit ShuffledView(V source) : _source(std::move(source)) {}

  // Draws a new order. Not const: enumerating reads (and for single-pass sources, consumes) _source.
  Iterator begin() {
    struct Keyed {
      Guid key;
      value_type value;
    };
    std::vector<Keyed> keyed;
    if constexpr (std::ranges::sized_range<V>) keyed.reserve(static_cast<size_t>(std::ranges::size(_source)));
    for (auto&& e : _source) keyed.push_back({Guid::New(), value_type(e)});
    // Stable: two equal 128-bit keys are possible in principle, and then source order decides.
    std::ranges::stable_sort(keyed, {}, &Keyed::key);
    auto order = std::make_shared<std::vector<value_type>>();
    order->reserve(keyed.size());
    for (Keyed& k : keyed) order->push_back(std::move(k.value));
    Iterator it;
    it._order = std::move(order);
    return it;
  }
  std::default_sentinel_t end() const { return {}; }

 private:
  V _source;
};

class CollectionExtension {
 public:
  // The element at an index drawn uniformly from [0, size) by the global generator. The list
  // must not be empty (asserted). Returns a reference into list.
  template <class List>
    requires std::ranges::random_access_range<List> && std::ranges::sized_range<List>
  static decltype(auto) Random(List& list) {
    const auto count = std::ranges::size(list);
    assert(count > 0 && "CollectionExtension::Random of an empty list");
    assert(count <= static_cast<decltype(count)>(INT_MAX));
    const int index = ::cg::Random::Range(0, static_cast<int>(count));
    return std::ranges::begin(list)[index];
  }

  // Fisher-Yates in place, from the end: for n = size down to 2, k is drawn uniformly from
  // [0, n) with SystemRandom and elements k and n - 1 swap. Lists of 0 or 1 elements draw nothing.
  template <class List>
    requires std::ranges::random_access_range<List> && std::ranges::sized_range<List> &&
             std::ranges::output_range<List, std::ranges::range_value_t<List>>
  static void Shuffle(List& list) {
    const auto count = std::ranges::size(list);
    assert(count <= static_cast<decltype(count)>(INT_MAX));
    auto first = std::ranges::begin(list);
    RandomGenerator& random = SystemRandom();
    for (int n = static_cast<int>(count); n >= 2; --n) {
      const int k = random.Range(0, n);
      std::ranges::iter_swap(first + k, first + (n - 1));
    }
  }

  // The elements of sequence in an order drawn from fresh GUID keys at each enumeration (see
  // ShuffledView). Draws nothing until enumerated; an lvalue sequence must outlive the result.
  template <std::ranges::viewable_range R>
    requires std::ranges::input_range<R>
  static auto Shuffled(R&& sequence) {
    return ShuffledView<std::views::all_t<R>>(std::views::all(std::forward<R>(sequence)));
  }

  // The element at index when 0 <= index < size, otherwise null (no error). Points into array.
  template <class Array>
    requires std::ranges::contiguous_range<Array> && std::ranges::sized_range<Array>
  static auto TryGet(Array& array, int64_t index) -> decltype(std::ranges::data(array)) {
    if (index < 0 || static_cast<uint64_t>(index) >= static_cast<uint64_t>(std::ranges::size(array))) return nullptr;
    return std::ranges::data(array) + index;
  }

  // A sequence holding exactly item (a copy of it).
  template <class Item>
  static auto Yield(Item&& item) {
    return std::views::single(std::forward<Item>(item));
  }

  // Runs action on every element in order. An exception thrown by action stops the walk and
  // propagates to the caller once the iteration state has been released.
  template <std::ranges::input_range R, class Action>
  static void ForEach(R&& sequence, Action&& action) {
    for (auto&& e : sequence) action(e);
  }

  // The collection generator, separate from the global one: made once per process and seeded
  // from the clock, unless SeedSystemRandom is called (--seed, tests).
  static RandomGenerator& SystemRandom();
  static void SeedSystemRandom(uint64_t seed);
};

}  // namespace cg
