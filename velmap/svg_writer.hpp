#pragma once
// The network as a self-contained SVG file.
#include <string>
#include <string_view>

#include "network_model.hpp"
#include "picture_layout.hpp"

// `mapName` is the map file's name; the heading shows it without its folders.
std::string NetworkSvg(const NetworkModel& network, const PictureLayout& layout, std::string_view mapName);
