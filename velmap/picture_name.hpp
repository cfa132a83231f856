#pragma once
// The picture's file name and kind.
#include <string>
#include <string_view>

// The map file's name with its extension replaced by ".svg" (or ".svg"
// added when it has none), in the map file's folder.
std::string DefaultPictureName(std::string_view mapName);

enum class PictureKind {
  Svg,         // a picture for a web browser: any name not listed below
  Dot,         // ".dot": a graph for Graphviz
  GeoJson,     // ".geojson": features for maps and GIS
  Kml,         // ".kml": placemarks for maps and GIS
  GeoPackage,  // ".gpkg": layers of stations and links for GIS
};

// The kind that the name's extension asks for, in either case.
PictureKind PictureKindOf(std::string_view pictureName);
