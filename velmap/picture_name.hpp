#pragma once
// The picture's file name and kind.
#include <string>
#include <string_view>

// The map file's name with its extension replaced by ".html" (or ".html"
// added when it has none), in the map file's folder.
std::string DefaultPictureName(std::string_view mapName);

enum class PictureKind {
  Page,        // a web page: ".html", and any name not listed below
  Svg,         // ".svg": a static picture of the page's opening view
  Dot,         // ".dot": a graph for Graphviz
  GeoJson,     // ".geojson": features for maps and GIS
  Kml,         // ".kml": placemarks for maps and GIS
  GeoPackage,  // ".gpkg": layers of stations and links for GIS
};

// The kind that the name's extension asks for, in either case.
PictureKind PictureKindOf(std::string_view pictureName);
