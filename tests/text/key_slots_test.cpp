#include "key_slots.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "bounded_string.hpp"

// Callsigns that share all but their last characters, as a map file's
// neighbours do, must not crowd into a few slots, in tables of every size,
// powers of two or not.
TEST(KeySlots, NeighbouringCallsignsSpreadOverTablesOfAnySize) {
  for (const std::size_t slots : {std::size_t{1024}, std::size_t{1536}, std::size_t{1000003}}) {
    std::set<std::size_t> taken;
    for (char third = '0'; third <= '9'; ++third)
      for (char last = 'A'; last <= 'Z'; ++last) {
        const std::size_t at = KeySlot(LeadingBytes(std::string("QQ") + third + "AB" + last), slots);
        ASSERT_LT(at, slots);
        taken.insert(at);
      }
    // 260 keys: a reduction that dropped the low bytes would put them in one or a few slots.
    EXPECT_GT(taken.size(), 200u) << slots;
  }
}

TEST(KeySlots, ProbingWrapsAtTheEndOfTheTable) {
  EXPECT_EQ(NextKeySlot(0, 3), 1u);
  EXPECT_EQ(NextKeySlot(2, 3), 0u);
  EXPECT_EQ(NextKeySlot(0, 1), 0u);
  EXPECT_EQ(KeySlot(~std::uint64_t{0}, 1), 0u);
}

// A small table filled but for one slot: every key is found where it was
// put, probing on past the others and round the end, and a key not in it
// finds the free slot.
TEST(KeySlots, KeysAreFoundPastTheOthersAndRoundTheEnd) {
  std::vector<std::uint64_t> slots(5, 0);
  const auto isFree = [](std::uint64_t slot) { return slot == 0; };
  const auto keyOf = [](std::uint64_t slot) { return slot; };
  // In 5 slots E and F start at slot 3, C and D at 2: D goes round to 0.
  const std::vector<std::uint64_t> keys = {LeadingBytes("E"), LeadingBytes("F"), LeadingBytes("C"), LeadingBytes("D")};
  for (const auto& [key, start] : {std::pair{"E", 3u}, {"F", 3u}, {"C", 2u}, {"D", 2u}, {"B", 2u}})
    ASSERT_EQ(KeySlot(LeadingBytes(key), slots.size()), start) << key << ": the case needs other keys for this hash";
  for (const std::uint64_t key : keys) {
    const std::size_t at = FindKeySlot(slots, key, isFree, keyOf);
    ASSERT_EQ(slots[at], 0u);
    slots[at] = key;
  }
  std::set<std::size_t> places;
  for (const std::uint64_t key : keys) {
    const std::size_t at = FindKeySlot(slots, key, isFree, keyOf);
    EXPECT_EQ(slots[at], key);
    places.insert(at);
  }
  EXPECT_EQ(places.size(), keys.size());
  EXPECT_EQ(slots[0], LeadingBytes("D"));
  EXPECT_EQ(FindKeySlot(slots, LeadingBytes("B"), isFree, keyOf), 1u)
      << "B starts at 2 and goes round to the free slot";
}

// Key 0 (the empty callsign's) is a key like any other: a slot that holds it
// is not free, so a key whose probe meets it goes on past it, and key 0 is
// found where it was put.
TEST(KeySlots, KeyZeroIsHeldLikeAnyOther) {
  struct Slot {
    std::uint64_t Key = 0;
    bool Used = false;
  };
  const auto isFree = [](const Slot& slot) { return !slot.Used; };
  const auto keyOf = [](const Slot& slot) { return slot.Key; };
  std::vector<Slot> slots(5);
  const std::size_t zeroAt = KeySlot(0, slots.size());
  // A key that starts in the slot of key 0.
  std::string other = "A";
  while (KeySlot(LeadingBytes(other), slots.size()) != zeroAt) ++other[0];
  slots[zeroAt] = {0, true};
  const std::size_t otherAt = FindKeySlot(slots, LeadingBytes(other), isFree, keyOf);
  EXPECT_NE(otherAt, zeroAt) << other << " took the slot that holds key 0 for a free one";
  slots[otherAt] = {LeadingBytes(other), true};
  EXPECT_EQ(FindKeySlot(slots, LeadingBytes(other), isFree, keyOf), otherAt);
  EXPECT_EQ(FindKeySlot(slots, 0, isFree, keyOf), zeroAt);
}
