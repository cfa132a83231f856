#pragma once
// What the page's script draws the map from, as JSON: the points of the
// marker levels (their places, callsigns, and the facts the details show),
// the levels' nodes, and the links on the map.
#include <string>

#include "network_model.hpp"
#include "picture_layout.hpp"

// Appends the data for the view that opens at the marker level `opening`.
void AppendScriptData(std::string& out, const NetworkModel& network, const PictureLayout& layout, int opening);
