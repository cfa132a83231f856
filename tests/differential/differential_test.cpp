// Each program against the oracle on random map files, 20,000 a program
// unless DIFFERENTIAL_MAPS says otherwise, from seed DIFFERENTIAL_SEED on
// (1 unless set): the same maps on every run, more or others on request.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "oracle_comparisons.hpp"
#include "random_map.hpp"

namespace {

std::uint64_t Setting(const char* name, std::uint64_t fallback) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? std::strtoull(value, nullptr, 10) : fallback;
}

// Runs `compare` on the maps of the seeds and fails with the first few that differ.
void CompareOnRandomMaps(std::uint64_t stream, const std::function<std::string(MapDice&)>& compare) {
  const std::uint64_t maps = Setting("DIFFERENTIAL_MAPS", 20000);
  const std::uint64_t first = Setting("DIFFERENTIAL_SEED", 1);
  std::uint64_t differing = 0;
  for (std::uint64_t seed = first; seed < first + maps; ++seed) {
    MapDice dice(seed * 4 + stream);
    const std::string differences = compare(dice);
    if (differences.empty()) continue;
    if (++differing <= 3) ADD_FAILURE() << "seed " << seed << ":\n" << differences;
  }
  EXPECT_EQ(differing, 0u) << "of " << maps << " maps";
}

// A comparison on one random map, reported with the map.
std::function<std::string(MapDice&)> OnRandomMap(std::string (*compare)(std::string_view)) {
  return [compare](MapDice& dice) {
    const std::string map = RandomMapText(dice);
    const std::string differences = compare(map);
    return differences.empty() ? differences : "map " + Quoted(map) + "\n" + differences;
  };
}

TEST(Differential, VelcheckGivesTheOraclesConsoleAndErrorList) { CompareOnRandomMaps(0, OnRandomMap(CompareVelcheck)); }

TEST(Differential, KeldoranGivesTheOraclesScreenAndFiles) {
  CompareOnRandomMaps(1, [](MapDice& dice) {
    const std::string map = RandomMapText(dice);
    const std::vector<std::string> arguments = RandomSortArguments(dice, map, "map.txt", "out.txt");
    const std::string differences = CompareKeldoran(arguments, map);
    if (differences.empty()) return differences;
    std::string command = "keldoran";
    for (const std::string& argument : arguments) command += " " + argument;
    return command + " on " + Quoted(map) + "\n" + differences;
  });
}

TEST(Differential, VelfixCountsTheOraclesLinkFaults) { CompareOnRandomMaps(2, OnRandomMap(CompareVelfix)); }

TEST(Differential, TheServerDiagnosesTheOraclesFaults) { CompareOnRandomMaps(3, OnRandomMap(CompareServer)); }

}  // namespace
