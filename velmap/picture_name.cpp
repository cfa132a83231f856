#include "picture_name.hpp"

std::string DefaultPictureName(std::string_view mapName) {
  const std::size_t folderEnd = mapName.find_last_of("/\\");
  const std::size_t nameStart = folderEnd == std::string_view::npos ? 0 : folderEnd + 1;
  const std::size_t dot = mapName.rfind('.');
  // A name that only begins with a '.' has no extension.
  const bool hasExtension = dot != std::string_view::npos && dot > nameStart;
  return std::string(mapName.substr(0, hasExtension ? dot : mapName.size())) + ".svg";
}

bool IsDotPicture(std::string_view pictureName) {
  if (pictureName.size() < 4) return false;
  std::string extension(pictureName.substr(pictureName.size() - 4));
  for (char& c : extension)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return extension == ".dot";
}
