/*
 * Checks, with two tables of names, how a picture's default name follows from the map file's path
 * and how its kind follows from its ending.
 */
#include "picture_name.hpp"

#include <gtest/gtest.h>

namespace {

TEST(DefaultPictureName, ReplacesTheExtensionInTheMapFilesFolder) {
  // The extension starts at the last dot of the last path part, after either kind of slash. The
  // dot in a.b/map belongs to the folder, and the one that opens .map starts a name.
  const std::pair<const char*, const char*> cases[] = {
      {"velmark.txt", "velmark.svg"}, {"examples/velmark.txt", "examples/velmark.svg"},
      {"a.b/map", "a.b/map.svg"},     {"..\\maps\\NORTH.TXT", "..\\maps\\NORTH.svg"},
      {"map.old.txt", "map.old.svg"}, {"map", "map.svg"},
      {".map", ".map.svg"},           {"maps/.map", "maps/.map.svg"},
  };
  for (const auto& [map, picture] : cases) EXPECT_EQ(DefaultPictureName(map), picture) << map;
}

TEST(PictureKindOf, ByTheEndOfTheNameInEitherCase) {
  // The dot is part of the ending, so netdot and dot are not Dot pictures; unknown endings fall
  // back to Svg.
  const std::pair<const char*, PictureKind> cases[] = {
      {"net.dot", PictureKind::Dot},
      {"NET.DOT", PictureKind::Dot},
      {"maps/.dot", PictureKind::Dot},
      {"net.geojson", PictureKind::GeoJson},
      {"Net.GeoJSON", PictureKind::GeoJson},
      {"net.kml", PictureKind::Kml},
      {"NET.KML", PictureKind::Kml},
      {"net.svg", PictureKind::Svg},
      {"net.gpkg", PictureKind::GeoPackage},
      {"NET.GPKG", PictureKind::GeoPackage},
      {"net.dotx", PictureKind::Svg},
      {"netdot", PictureKind::Svg},
      {"dot", PictureKind::Svg},
      {"net.json", PictureKind::Svg},
      {"net.kmz", PictureKind::Svg},
      {"kml", PictureKind::Svg},
  };
  for (const auto& [name, kind] : cases) EXPECT_EQ(PictureKindOf(name), kind) << name;
}

}  // namespace
