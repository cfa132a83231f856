#include "file_names.hpp"

#include <algorithm>

#include "bounded_string.hpp"
#include "upcase.hpp"

FileNames DeriveFileNames(std::optional<std::string_view> argument) {
  std::string base = "VELMARKD";
  std::string extension = ".TXT";
  if (argument) {
    const long dot = Search(".", *argument);
    if (dot == 0) {
      base = Take(*argument, 1, 8);
      extension.clear();
    } else {
      extension = Take(*argument, dot, 4);
      base = Take(*argument, 1, std::min(dot - 1, 8L));
    }
    UpcaseText(base);
    UpcaseText(extension);
  }
  return {Bounded(base + extension, kFileNameCapacity), Bounded(base + ".ERR", kFileNameCapacity)};
}
