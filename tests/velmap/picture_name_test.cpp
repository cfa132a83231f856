/*
 * Tables of names check how a picture's default name comes from the map file's name, and how a
 * name's ending picks the output format.
 */
#include "picture_name.hpp"

#include <gtest/gtest.h>

namespace {

// Only the last dot of the last path part starts an extension: map.old.txt loses just .txt, and
// a.b/map gains .html. A leading dot starts none, so .map becomes .map.html.
TEST(DefaultPictureName, ReplacesTheExtensionInTheMapFilesFolder) {
  const std::pair<const char*, const char*> cases[] = {
      {"velmark.txt", "velmark.html"}, {"examples/velmark.txt", "examples/velmark.html"},
      {"a.b/map", "a.b/map.html"},     {"..\\maps\\NORTH.TXT", "..\\maps\\NORTH.html"},
      {"map.old.txt", "map.old.html"}, {"map", "map.html"},
      {".map", ".map.html"},           {"maps/.map", "maps/.map.html"},
  };
  for (const auto& [map, picture] : cases) EXPECT_EQ(DefaultPictureName(map), picture) << map;
}

// The ending includes its dot, so netdot and dot are pages, yet maps/.dot is a graph. Unlisted
// endings such as .svgz fall back to the page.
TEST(PictureKindOf, ByTheEndOfTheNameInEitherCase) {
  const std::pair<const char*, PictureKind> cases[] = {
      {"net.dot", PictureKind::Dot},
      {"NET.DOT", PictureKind::Dot},
      {"maps/.dot", PictureKind::Dot},
      {"net.geojson", PictureKind::GeoJson},
      {"Net.GeoJSON", PictureKind::GeoJson},
      {"net.kml", PictureKind::Kml},
      {"NET.KML", PictureKind::Kml},
      {"net.svg", PictureKind::Svg},
      {"NET.SVG", PictureKind::Svg},
      {"net.html", PictureKind::Page},
      {"net.htm", PictureKind::Page},
      {"/dev/stdout", PictureKind::Page},
      {"net.svgz", PictureKind::Page},
      {"net.gpkg", PictureKind::GeoPackage},
      {"NET.GPKG", PictureKind::GeoPackage},
      {"net.dotx", PictureKind::Page},
      {"netdot", PictureKind::Page},
      {"dot", PictureKind::Page},
      {"net.json", PictureKind::Page},
      {"net.kmz", PictureKind::Page},
      {"kml", PictureKind::Page},
  };
  for (const auto& [name, kind] : cases) EXPECT_EQ(PictureKindOf(name), kind) << name;
}

}  // namespace
