#include "key_slots.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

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
