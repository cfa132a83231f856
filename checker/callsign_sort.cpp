#include "callsign_sort.hpp"

#include <array>
#include <vector>

namespace {

constexpr std::size_t kCharValues = 37;
constexpr std::size_t kBuckets = kCharValues * kCharValues;
constexpr int kPasses = kCallsignCapacity / 2;

// Where each byte of a key ranks among the bytes that a key holds.
constexpr std::array<std::uint8_t, 256> kCharRank = [] {
  std::array<std::uint8_t, 256> rank{};
  std::uint8_t next = 1;  // 0 for the zero byte
  for (int c = '0'; c <= '9'; ++c) rank[static_cast<std::size_t>(c)] = next++;
  for (int c = 'A'; c <= 'Z'; ++c) rank[static_cast<std::size_t>(c)] = next++;
  return rank;
}();

// The bucket of a key in a pass: the first pass takes the last two
// characters, the last pass the first two.
std::size_t BucketOf(CallsignKey key, int pass) {
  const int shift = 8 * 2 * pass;
  return kCharRank[key >> (shift + 8) & 0xFF] * kCharValues + kCharRank[key >> shift & 0xFF];
}

}  // namespace

void SortByCallsign(const WorkPlan& plan, BulkVector<KeyedLine>& lines) {
  const std::size_t blocks = BlockCount(plan, lines.size());
  BulkVector<KeyedLine> moved(lines.size());
  std::vector<std::uint32_t> places(blocks * kBuckets);  // a row of buckets a block
  for (int pass = 0; pass < kPasses; ++pass) {
    std::fill(places.begin(), places.end(), 0);
    ForEachBlock(plan, lines.size(), [&](const WorkBlock& block) {
      std::uint32_t* const counts = places.data() + block.Index * kBuckets;
      for (std::size_t at = block.Begin; at < block.End; ++at) ++counts[BucketOf(lines[at].Key, pass)];
    });
    // A bucket's lines go after those of the buckets before it, each block's
    // after those of the blocks before it; a pass that leaves every line in
    // one bucket changes nothing.
    std::uint32_t next = 0;
    bool oneBucket = false;
    for (std::size_t bucket = 0; bucket < kBuckets; ++bucket) {
      const std::uint32_t first = next;
      for (std::size_t block = 0; block < blocks; ++block) {
        const std::uint32_t count = places[block * kBuckets + bucket];
        places[block * kBuckets + bucket] = next;
        next += count;
      }
      oneBucket = oneBucket || next - first == lines.size();
    }
    if (oneBucket) continue;
    ForEachBlock(plan, lines.size(), [&](const WorkBlock& block) {
      std::uint32_t* const place = places.data() + block.Index * kBuckets;
      for (std::size_t at = block.Begin; at < block.End; ++at)
        moved[place[BucketOf(lines[at].Key, pass)]++] = lines[at];
    });
    lines.swap(moved);
  }
}
