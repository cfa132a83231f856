#pragma once
// A file's name as a patch names it: the name the file system has (a DOS
// name resolved, see dos_path.hpp), its folder's links and "." and ".."
// resolved, relative to the working folder when the file lies inside it, so
// that `patch -p0` and `git apply -p0` find it from there.
#include <string>
#include <string_view>

std::string PatchFileName(std::string_view dosName);
