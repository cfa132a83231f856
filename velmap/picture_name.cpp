/*
 * Works on file names as plain text: one function derives the output name from the map's name, the
 * other picks the output format from the ending. Neither touches the disk.
 */
#include "picture_name.hpp"

std::string DefaultPictureName(std::string_view mapName) {
  const std::size_t folderEnd = mapName.find_last_of("/\\");
  const std::size_t nameStart = folderEnd == std::string_view::npos ? 0 : folderEnd + 1;
  // The search covers the folders too, so a dot counts only after `nameStart`: in "maps.d/net" the
  // dot is at 4 and the name starts at 7, which gives "maps.d/net.html".
  const std::size_t dot = mapName.rfind('.');
  // A name that only begins with a '.' has no extension.
  const bool hasExtension = dot != std::string_view::npos && dot > nameStart;
  return std::string(mapName.substr(0, hasExtension ? dot : mapName.size())) + ".html";
}

namespace {

bool EndsWithInAnyCase(std::string_view name, std::string_view lowerEnd) {
  // Keeps the subtraction below from wrapping round for a name shorter than the ending.
  if (name.size() < lowerEnd.size()) return false;
  const std::string_view end = name.substr(name.size() - lowerEnd.size());
  for (std::size_t i = 0; i < end.size(); ++i) {
    // Only the name's A to Z are folded, so `lowerEnd` must be given in lower case.
    const char c = end[i] >= 'A' && end[i] <= 'Z' ? static_cast<char>(end[i] - 'A' + 'a') : end[i];
    if (c != lowerEnd[i]) return false;
  }
  return true;
}

}  // namespace

PictureKind PictureKindOf(std::string_view pictureName) {
  if (EndsWithInAnyCase(pictureName, ".svg")) return PictureKind::Svg;
  if (EndsWithInAnyCase(pictureName, ".dot")) return PictureKind::Dot;
  if (EndsWithInAnyCase(pictureName, ".geojson")) return PictureKind::GeoJson;
  if (EndsWithInAnyCase(pictureName, ".kml")) return PictureKind::Kml;
  if (EndsWithInAnyCase(pictureName, ".gpkg")) return PictureKind::GeoPackage;
  return PictureKind::Page;
}
