#include "callsign_sort.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <random>
#include <string_view>
#include <vector>

#include "bounded_string.hpp"

void PrintTo(const KeyedLine& line, std::ostream* out) { *out << std::hex << line.Key << std::dec << "@" << line.Line; }

namespace {

std::vector<KeyedLine> Sorted(const WorkPlan& plan, const std::vector<CallsignKey>& keys) {
  BulkVector<KeyedLine> lines;
  for (std::uint32_t line = 0; line < keys.size(); ++line) lines.push_back({keys[line], line});
  SortByCallsign(plan, lines);
  return {lines.begin(), lines.end()};
}

// What the sort must give: by key, lines of one key in line order.
std::vector<KeyedLine> Expected(const std::vector<CallsignKey>& keys) {
  std::vector<KeyedLine> lines;
  for (std::uint32_t line = 0; line < keys.size(); ++line) lines.push_back({keys[line], line});
  std::stable_sort(lines.begin(), lines.end(), [](const KeyedLine& a, const KeyedLine& b) { return a.Key < b.Key; });
  return lines;
}

const WorkPlan kPlans[] = {{1, 4096}, {1, 1}, {3, 1}, {8, 2}, {16, 1}};

TEST(SortByCallsign, OrdersByKeyAndKeepsTheLineOrderOfEqualKeys) {
  // Every character value at every place, keys that differ only in their last
  // character, in their first, empty ones and repeated ones.
  constexpr std::string_view kChars = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  std::mt19937 random(7);
  std::vector<CallsignKey> keys;
  for (int count = 0; count < 3000; ++count) {
    std::string callsign(1 + random() % 8, ' ');
    for (char& c : callsign) c = kChars[random() % kChars.size()];
    keys.push_back(LeadingBytes(callsign));
    if (random() % 5 == 0) keys.push_back(keys[random() % keys.size()]);
  }
  for (std::string_view callsign :
       {"", "0", "Z", "ZZZZZZZZ", "QQ1AB", "QQ1AC", "RQ1AB", "QQ1ABCDE", "QQ1ABCDZ", "QQ1AB"})
    keys.push_back(LeadingBytes(callsign));
  for (const WorkPlan& plan : kPlans)
    EXPECT_EQ(Sorted(plan, keys), Expected(keys)) << plan.Workers << " workers, blocks of " << plan.MinBlockItems;
}

TEST(SortByCallsign, EdgeCases) {
  const std::vector<std::vector<CallsignKey>> cases = {
      {},
      {LeadingBytes("QQ1AB")},
      std::vector<CallsignKey>(50, LeadingBytes("QQ1AB")),        // every pass leaves all lines in one bucket
      {LeadingBytes("B"), LeadingBytes("A"), LeadingBytes("B")},  // only the last pass orders them
      {LeadingBytes("AAAAAAAB"), LeadingBytes("AAAAAAAA"), LeadingBytes("AAAAAAA")},  // only the first pass
  };
  for (const std::vector<CallsignKey>& keys : cases)
    for (const WorkPlan& plan : kPlans) EXPECT_EQ(Sorted(plan, keys), Expected(keys)) << keys.size() << " keys";
}

}  // namespace
