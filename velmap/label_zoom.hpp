#pragma once
// For each callsign label, the smallest zoom of the map at which it can be
// shown without overlapping a label of higher priority. A label is a box of
// fixed screen size centred below its dot; zooming by z moves the dots z times
// apart but keeps the boxes' size, so two labels that are apart at one zoom
// stay apart at every larger one. The zooms tried are the opening view (1)
// and steps of a fixed factor up to the largest zoom; at each step the shown
// labels are filed in a grid of cells as large as the largest label, so a
// test looks at a bounded number of them, and the work is that of n labels
// times the number of steps.
#include <cstddef>
#include <limits>
#include <vector>

#include "map_projection.hpp"

inline constexpr double kNeverShown = std::numeric_limits<double>::infinity();

struct ZoomLabel {
  PlanePoint dot;         // at the opening zoom
  double width = 0;       // of the label's box, in screen pixels
  double fromZoom = 1;    // the label is not shown below this zoom (its dot is hidden)
};

struct LabelGeometry {
  double height = 0;  // of every label's box
  double gap = 0;     // between the dot and the top of its box
};

// How often the placement looked at labels: `tests` counts the boxes tried,
// `comparisons` the shown labels compared with them.
struct LabelZoomWork {
  std::size_t tests = 0;
  std::size_t comparisons = 0;
};

// The zoom steps tried: 1, then up by `kLabelZoomStep` each, the last one
// `maxZoom` itself.
std::vector<double> LabelZoomSteps(double maxZoom);

// For each label its zoom: one of the steps, or kNeverShown when it overlaps
// a label of higher priority even at `maxZoom`. `priority` lists the labels'
// indices, highest priority first; every label is in it once.
std::vector<double> LabelZooms(const std::vector<ZoomLabel>& labels, const std::vector<std::size_t>& priority,
                               LabelGeometry geometry, double maxZoom, LabelZoomWork* work = nullptr);
