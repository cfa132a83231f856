#pragma once
// Points filed by the square cell they fall in, so that the points near a
// place are found by looking at the few cells about it: the work of a look-up
// grows with the points nearby, not with all of them. Points are added one
// by one and the grid starts afresh for each use.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "map_projection.hpp"

class PointGrid {
 public:
  // Forgets every point; cells are `cellSize` pixels wide, and about
  // `expected` points will be added.
  void Start(double cellSize, std::size_t expected);

  // Files the point `number` (any number the caller chooses) at `at`.
  void Add(std::uint32_t number, PlanePoint at);

  // Calls visit(number) for every point filed in a cell that meets the box;
  // points outside the box may be among them.
  template <typename Visit>
  void VisitNear(double left, double top, double right, double bottom, Visit visit) const {
    for (std::int64_t column = Cell(left); column <= Cell(right); ++column)
      for (std::int64_t row = Cell(top); row <= Cell(bottom); ++row)
        for (std::int32_t at = First(Key(column, row)); at >= 0; at = next_[static_cast<std::size_t>(at)])
          visit(numbers_[static_cast<std::size_t>(at)]);
  }

 private:
  struct Slot {
    std::uint64_t Key = 0;
    std::int32_t First = -1;
    std::uint32_t Stamp = 0;  // the slot is in use since the start of this stamp
  };

  std::int64_t Cell(double value) const { return static_cast<std::int64_t>(std::floor(value / cellSize_)); }
  static std::uint64_t Key(std::int64_t column, std::int64_t row) {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(column)) << 32) | static_cast<std::uint32_t>(row);
  }
  // Cells are filed by blocks of 4 by 4: a block's place is a hash of it,
  // which both halves of the key reach, and its cells take 16 slots side by
  // side, so that the cells about a place, and those of the next place
  // looked up nearby, share a few lines of the cache.
  std::size_t Hash(std::uint64_t key) const {
    const std::uint64_t inBlock = (key >> 30 & 0xC) | (key & 3);
    key = (key >> 2 & 0x3FFFFFFF00000000ULL) | (key >> 2 & 0x3FFFFFFFULL);
    key = (key ^ (key >> 30)) * 0xBF58476D1CE4E5B9ULL;
    key = (key ^ (key >> 27)) * 0x94D049BB133111EBULL;
    return static_cast<std::size_t>((key ^ (key >> 31)) << 4 | inBlock) & mask_;
  }
  std::int32_t First(std::uint64_t key) const;

  std::vector<Slot> slots_;
  std::size_t mask_ = 0;
  std::uint32_t stamp_ = 0;
  std::vector<std::uint32_t> numbers_;
  std::vector<std::int32_t> next_;
  double cellSize_ = 1;
};
