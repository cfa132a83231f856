#pragma once
// Placing the callsign labels beside their dots so that they overlap as
// little as possible, moving none further than a small distance.
#include <vector>

#include "map_projection.hpp"

struct LabelRequest {
  PlanePoint dot;
  double width = 0;  // of the label's text
};

struct LabelSpot {
  PlanePoint corner;     // the top-left corner of the label's box
  bool crowded = false;  // no spot near the dot is free: the label is best left out
};

// A spot for each label, `height` pixels high. Labels are placed in the given
// order; each takes the first spot near its dot that overlaps no dot and no
// label placed before it. A crowded label gets the spot of least overlap and
// keeps no other label out.
std::vector<LabelSpot> NudgeLabels(const std::vector<LabelRequest>& labels, double height);
