#pragma once
// Where a flat drawing of a network that spans the world is best cut open:
// at a meridian that no link's shorter way crosses, so that every link is
// drawn the short way as one line.
#include <vector>

struct LongitudeLink {
  double From = 0, To = 0;  // the longitudes of its two ends, each one of the stations'
};

// The meridian to cut at, in (-180, 180]: 180 when no link's shorter way
// crosses the antimeridian; else the middle of the widest gap between the
// stations' longitudes that no link's shorter way crosses, or, where every
// gap is crossed, of the widest of those that the fewest links cross.
double CutMeridian(std::vector<double> longitudes, const std::vector<LongitudeLink>& links);
