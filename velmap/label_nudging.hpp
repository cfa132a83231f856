#pragma once
// Placing the callsign labels beside their dots so that they overlap as
// little as possible, moving none further than a small distance.
#include <vector>

#include "map_projection.hpp"

struct LabelRequest {
  PlanePoint dot;
  double width = 0;  // of the label's text
};

// The top-left corner of each label, `height` pixels high. Labels are placed
// in the given order; each takes the first spot near its dot that overlaps no
// dot and no label placed before it, or the spot with the least overlap.
std::vector<PlanePoint> NudgeLabels(const std::vector<LabelRequest>& labels, double height);
