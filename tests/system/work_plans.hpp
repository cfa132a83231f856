#pragma once
// Work plans that the tests of the parallel machinery run every case on:
// one worker and several, tiny blocks and the machine's.
#include <string>

#include "work_blocks.hpp"

inline const WorkPlan kPlans[] = {{1, 1}, {1, 4096}, {2, 1}, {4, 3}, {7, 1}, {16, 2}};

inline std::string Described(const WorkPlan& plan, std::size_t count) {
  return std::to_string(plan.Workers) + " workers, blocks of " + std::to_string(plan.MinBlockItems) + ", " +
         std::to_string(count) + " items";
}
