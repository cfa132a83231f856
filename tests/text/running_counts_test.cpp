/*
 * Compares AppendCounts with a plain reference built by std::to_string, over ranges that cross
 * changes of length and sign.
 */
#include "running_counts.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

// Gives an empty text when first is above last, which is what the case {6, 5} expects.
std::string CountsOneByOne(std::int64_t first, std::int64_t last) {
  std::string text;
  for (std::int64_t number = first; number <= last; ++number) text += std::to_string(number) + "\r";
  return text;
}

// The counts are counted up digit by digit: the carries into a new digit are
// where a fault would show.
TEST(RunningCounts, EveryCountFollowedByACr) {
  struct Case {
    std::int64_t First;
    std::int64_t Last;
  };
  // -12 to -9 loses a digit while counting up, and the last range passes 2147483647, the largest
  // 32-bit value.
  const Case cases[] = {{1, 12},
                        {5, 5},
                        {6, 5},
                        {0, 0},
                        {8, 11},
                        {95, 101},
                        {999, 1001},
                        {9998, 10002},
                        {-3, 2},
                        {-12, -9},
                        {1, 3000},
                        {999999990, 1000000010},
                        {2147483640, 2147483650}};
  for (const Case& c : cases) {
    // The text already there must survive, since the counts are appended.
    std::string text = "before\n";
    AppendCounts(text, c.First, c.Last);
    EXPECT_EQ(text, "before\n" + CountsOneByOne(c.First, c.Last)) << c.First << " to " << c.Last;
  }
}

}  // namespace
