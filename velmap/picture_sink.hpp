#pragma once
// Where a picture that is written piece by piece goes: a file, or a string
// in the tests. Large networks are never held whole in memory, but for a
// GeoPackage written through a pipe, which SQLite builds there before its
// first piece goes out.
#include <functional>
#include <string_view>

using PictureSink = std::function<void(std::string_view)>;
