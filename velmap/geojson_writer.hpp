#pragma once
// The network as a GeoJSON FeatureCollection (RFC 7946): every station a
// Point at the centre of its locator's square, every link a LineString
// between its two stations (a MultiLineString of two, cut at the
// antimeridian, where the shorter way crosses it), each with the properties
// of geo_features.hpp.
// A station that is not placed, and a link to one, is a feature whose
// geometry is null. One feature a line, stations first, then links.
#include "network_model.hpp"
#include "picture_sink.hpp"

void WriteGeoJson(const NetworkModel& network, const PictureSink& sink);
