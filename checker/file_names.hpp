#pragma once
// The map file's and the error list's names, from the optional argument.
#include <optional>
#include <string>
#include <string_view>

inline constexpr std::size_t kFileNameCapacity = 12;

struct FileNames {
  std::string InputName;
  std::string ErrorListName;
};

// Without an argument VELMARKD.TXT. Otherwise the argument up to its first
// '.' (at most 8 characters) and from there at most 4 characters, both
// upper-cased; the error list takes the same base and ".ERR".
FileNames DeriveFileNames(std::optional<std::string_view> argument);
