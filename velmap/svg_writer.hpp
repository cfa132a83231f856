#pragma once
// The network as a self-contained SVG file.
#include <string>
#include <string_view>

#include "network_model.hpp"
#include "picture_layout.hpp"

// `mapName` is the map file's name; the heading shows it without its folders.
std::string NetworkSvg(const NetworkModel& network, const PictureLayout& layout, std::string_view mapName);

// The class of a link element: "link", then its judgement (and for a mutual
// link its mark), then the station types of its two ends.
std::string LinkClass(const NetworkModel& network, const MapLink& link);
