#pragma once
// The network as one offline web page: the map as inline SVG, which the
// page's script pans and zooms, and the heading, the search field, the
// buttons, the legend's switches, the faults, the stations that are not
// placed and a station's details as HTML.
#include <string>
#include <string_view>
#include <vector>

#include "error_list.hpp"
#include "network_model.hpp"
#include "picture_layout.hpp"

// `mapName` is the map file's name; the heading shows it without its folders.
// `skipped` are the map file's faulty lines, listed with the faulty links.
std::string NetworkPage(const NetworkModel& network, const PictureLayout& layout, std::string_view mapName,
                        const std::vector<ReportedFault>& skipped = {});
