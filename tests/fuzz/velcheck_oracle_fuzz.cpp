// velcheck's standard output and error list against the oracle's, on any map file.
#include <cstddef>
#include <cstdint>
#include <span>

#include "oracle_fuzz_maps.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> input(data, size);
  MapDice dice(input.subspan(input.empty() ? 0 : 1));
  const std::string map = FuzzMap(dice, input);
  ReportDifferences(map, CompareVelcheck(map));
  return 0;
}
