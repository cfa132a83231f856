#pragma once
// A fuzz input as a map file for the comparisons with the oracle: its first
// byte chooses whether the rest is the map's bytes as they stand or the
// choices of the random map generator, which reaches the sound networks
// whose links get checked far sooner than raw bytes do.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>

#include "oracle_comparisons.hpp"
#include "random_map.hpp"

inline std::string FuzzMap(MapDice& dice, std::span<const std::uint8_t> input) {
  if (!input.empty() && input[0] % 4 == 0)
    return std::string(reinterpret_cast<const char*>(input.data()) + 1, input.size() - 1);
  return RandomMapText(dice);
}

// A difference is a finding: it is shown with the map, and the run aborts.
inline void ReportDifferences(std::string_view map, const std::string& differences) {
  if (differences.empty()) return;
  std::fprintf(stderr, "map %s\n%s", Quoted(map).c_str(), differences.c_str());
  std::abort();
}
