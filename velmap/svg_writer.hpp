#pragma once
// The network as a static SVG picture of the web page's opening view, for
// documents and print: the map, the legend, the faults and the stations that
// are not placed, without a script.
#include <string>
#include <string_view>
#include <vector>

#include "error_list.hpp"
#include "network_model.hpp"
#include "picture_layout.hpp"

// `mapName` is the map file's name; the heading shows it without its folders.
// `skipped` are the map file's faulty lines, listed with the faulty links.
std::string NetworkSvg(const NetworkModel& network, const PictureLayout& layout, std::string_view mapName,
                       const std::vector<ReportedFault>& skipped = {});
