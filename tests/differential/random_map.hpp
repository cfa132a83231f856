#pragma once
// Random map files for comparing the programs with the oracle: small
// networks of a few callsigns, so that links meet their partners, stations
// repeat and keys collide, with every kind of entry and fault the format
// knows (blank, empty, lower-case, repeated, over-long and marked entries;
// faulty fields; double entries; a bare LF inside a line; a character 26;
// header lines; lines near and over 255 characters).
#include <cstdint>
#include <random>
#include <span>
#include <string>
#include <vector>

// Where the choices come from: a seeded generator, or a fuzzer's bytes (0
// once they run out), so that one generator serves both.
class MapDice {
 public:
  explicit MapDice(std::uint64_t seed) : random_(seed) {}
  explicit MapDice(std::span<const std::uint8_t> bytes) : bytes_(bytes), fromBytes_(true) {}

  // A number from 0 to `count` - 1.
  unsigned Below(unsigned count);
  bool Percent(unsigned percent) { return Below(100) < percent; }

 private:
  std::mt19937_64 random_;
  std::span<const std::uint8_t> bytes_;
  bool fromBytes_ = false;
};

// A map file's bytes.
std::string RandomMapText(MapDice& dice);

// keldoran's arguments for a map of that text, named `source`: the source
// alone or with a target (`target`), a start line or a quoted search word
// (one that some line holds, or not).
std::vector<std::string> RandomSortArguments(MapDice& dice, const std::string& text, const std::string& source,
                                             const std::string& target);
