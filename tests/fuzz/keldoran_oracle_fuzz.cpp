// keldoran's screen and files against the oracle's, on any map file and any
// of its command lines.
#include <cstddef>
#include <cstdint>
#include <span>

#include "oracle_fuzz_maps.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> input(data, size);
  MapDice dice(input.subspan(input.empty() ? 0 : 1));
  const std::string map = FuzzMap(dice, input);
  MapDice argumentDice(input.empty() ? 0 : input.back());
  const std::vector<std::string> arguments = RandomSortArguments(argumentDice, map, "map.txt", "out.txt");
  std::string command = "keldoran";
  for (const std::string& argument : arguments) command += " " + argument;
  const std::string differences = CompareKeldoran(arguments, map);
  ReportDifferences(map, differences.empty() ? differences : command + "\n" + differences);
  return 0;
}
