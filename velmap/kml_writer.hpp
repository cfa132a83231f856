#pragma once
// The network as a KML 2.2 document: a folder of stations, each a placemark
// at the centre of its locator's square, and a folder of links, each a line
// between its two stations (two lines that meet at the antimeridian where the
// shorter way crosses it), following the ground; both with the properties of
// geo_features.hpp as data of a typed schema. A station that is not placed,
// and a link to one, is a placemark without geometry. Stations are styled by
// their type (or as having no line, or a faulty one), links by their
// judgement.
#include <string_view>

#include "network_model.hpp"
#include "picture_sink.hpp"

// `mapName` is the map file's name; the document's name shows it without its folders.
void WriteKml(const NetworkModel& network, std::string_view mapName, const PictureSink& sink);
