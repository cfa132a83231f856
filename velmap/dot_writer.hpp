#pragma once
// The network as a graph for Graphviz: the same stations and links as the
// SVG picture, each station pinned at its place in the picture.
#include <string>

#include "network_model.hpp"
#include "picture_layout.hpp"

std::string NetworkDot(const NetworkModel& network, const PictureLayout& layout);
