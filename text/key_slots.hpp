#pragma once
// Where a key (a text's LeadingBytes, say, or an address) is looked up in an
// open-addressing table of `slots` slots: every table of keys probes the same
// way, from the key's slot onwards, one slot at a time. Every key value is a
// key, 0 included (the empty callsign's): whether a slot is free is asked of
// the slot, never read from its key.
#include <cstddef>
#include <cstdint>

// Fibonacci hashing: the high 32 bits of the product spread the keys well;
// they are scaled to the table's size, which need not be a power of two
// (and must be below 2^32).
inline std::size_t KeySlot(std::uint64_t key, std::size_t slots) {
  return static_cast<std::size_t>((((key * 0x9E3779B97F4A7C15ull) >> 32) * slots) >> 32);
}

// The slot probed after `at`.
inline std::size_t NextKeySlot(std::size_t at, std::size_t slots) { return at + 1 == slots ? 0 : at + 1; }

// The slot that holds `key`, or the free slot where it belongs: the first
// one from the key's slot on that is free, `isFree(slot)`, or whose key,
// `keyOf(slot)`, is `key`. The table must have a free slot.
template <typename Slots, typename IsFree, typename KeyOf>
std::size_t FindKeySlot(const Slots& slots, std::uint64_t key, IsFree isFree, KeyOf keyOf) {
  std::size_t at = KeySlot(key, slots.size());
  while (!isFree(slots[at]) && keyOf(slots[at]) != key) at = NextKeySlot(at, slots.size());
  return at;
}
