#pragma once
// The memory of large arrays that workers fill side by side: where it comes
// from, and an array type that leaves its items for the workers to set.
#include <cstddef>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "address_sanitizer.hpp"

// Memory for a large array read at random places: in huge pages where the
// system gives them, which spares most of the address-translation misses.
// A freed array's memory stays mapped for the next large arrays, whose pages
// then need no faulting in and clearing; it goes back to the system as soon
// as an array needs more than any freed range holds. Throws std::bad_alloc
// when there is none.
void* AllocateLarge(std::size_t bytes);
void FreeLarge(void* at, std::size_t bytes);
inline constexpr std::size_t kLargeArrayBytes = std::size_t{2} << 20;

// Arrays smaller than the large ones come from the C library's heap, never
// from a mapping of their own. Each mapping and unmapping makes every worker
// of the process wait (for the lock of its address space, and while each
// core's address translations are cleared), and a phase that fills an array
// a block, side by side, would otherwise do so hundreds of times. Call once,
// before the first such phase.
void KeepMidSizeArraysInTheHeap();
// Gives the heap's free memory back to the system, so that arrays freed in
// the heap do not add to the memory in use while the next phase allocates
// its own. Call where many of them have just been freed.
void ReturnFreeHeapMemory();

// AddressSanitizer watches only what the ordinary allocator hands out, so a
// build with it takes large arrays from there too.
inline constexpr bool kLargeArraysMapped = !kAddressSanitizer;

// Leaves new items of trivial types uninitialised, so that a large array is
// first touched (its pages faulted in) by the workers that fill it, side by
// side, instead of by one thread that zeroes it. Large arrays take
// AllocateLarge where kLargeArraysMapped.
template <typename Item>
struct UninitialisedAllocator : std::allocator<Item> {
  template <typename Other>
  struct rebind {
    using other = UninitialisedAllocator<Other>;
  };
  UninitialisedAllocator() = default;
  template <typename Other>
  UninitialisedAllocator(const UninitialisedAllocator<Other>&) noexcept {}
  Item* allocate(std::size_t count) {
    if (!kLargeArraysMapped || count * sizeof(Item) < kLargeArrayBytes) return std::allocator<Item>::allocate(count);
    return static_cast<Item*>(AllocateLarge(count * sizeof(Item)));
  }
  void deallocate(Item* at, std::size_t count) noexcept {
    if (!kLargeArraysMapped || count * sizeof(Item) < kLargeArrayBytes)
      return std::allocator<Item>::deallocate(at, count);
    FreeLarge(at, count * sizeof(Item));
  }
  template <typename Other>
  void construct(Other* at) noexcept(std::is_nothrow_default_constructible_v<Other>) {
    ::new (static_cast<void*>(at)) Other;
  }
  template <typename Other, typename... Args>
  void construct(Other* at, Args&&... args) {
    ::new (static_cast<void*>(at)) Other(std::forward<Args>(args)...);
  }
};
template <typename Item>
using BulkVector = std::vector<Item, UninitialisedAllocator<Item>>;
