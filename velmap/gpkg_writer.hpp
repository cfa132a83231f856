#pragma once
// The network as an OGC GeoPackage (version 1.3): a layer `stations` of
// points, each at the centre of its locator's square, and a layer `links` of
// multi-lines, each one line between its two stations (two that meet at the
// antimeridian where the shorter way crosses it), both in WGS 84, with the
// fields of geo_features.hpp typed as text, integer or real (the layer names
// what the field `feature` would tell), each with the spatial index of the
// R-tree extension. A station that is not placed, and a link to one, is a
// row whose geometry is null.
#include <string>

#include "network_model.hpp"

// Writes into the empty file at `path`, which SQLite opens by its name;
// false when SQLite fails (a full disk, say).
bool WriteGeoPackage(const NetworkModel& network, const std::string& path);
