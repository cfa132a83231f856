#pragma once
// The picture's file name and kind.
#include <string>
#include <string_view>

// The map file's name with its extension replaced by ".svg" (or ".svg"
// added when it has none), in the map file's folder.
std::string DefaultPictureName(std::string_view mapName);

// True for a name ending in ".dot", in either case: such a picture is a graph
// for Graphviz.
bool IsDotPicture(std::string_view pictureName);
