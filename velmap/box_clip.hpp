#pragma once
// The parts of rings and lines of the plane that lie inside a box, or
// outside it. A clipped ring comes out as closed rings that follow the box's
// edge where the ring crossed it, never as one ring whose pieces are joined
// along the edge across what lies between them.
#include <vector>

#include "map_projection.hpp"

struct PlaneBox {
  double Left = 0, Top = 0, Right = 0, Bottom = 0;  // Top < Bottom, as in the picture
};

enum class BoxSide { Inside, Outside };

using PlaneRing = std::vector<PlanePoint>;  // closed: its last point joins its first

// The region that the ring encloses, cut to one side of the box's edge. A
// ring that holds the whole box gives the box, inside; outside, the ring
// stays whole, as one ring cannot hold a hole.
std::vector<PlaneRing> ClipRing(const PlaneRing& ring, PlaneBox box, BoxSide side);

// The pieces of a line on one side of the box's edge.
std::vector<std::vector<PlanePoint>> ClipLine(const std::vector<PlanePoint>& line, PlaneBox box, BoxSide side);
