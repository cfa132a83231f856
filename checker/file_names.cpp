/*
 * Upper-cases the argument, then replaces or appends the extension for the error list.
 */
#include "file_names.hpp"

#include "upcase.hpp"

FileNames DeriveFileNames(std::optional<std::string_view> argument) {
  if (!argument) return {"VELMARKD.TXT", "VELMARKD.ERR"};
  std::string name(*argument);
  UpcaseText(name);
  const std::size_t folderEnd = name.find_last_of("/\\");
  const std::size_t dot = name.rfind('.');
  // In ../MAP the last dot precedes the slash, so .ERR is appended.
  const bool hasExtension = dot != std::string::npos && (folderEnd == std::string::npos || dot > folderEnd);
  return {name, (hasExtension ? name.substr(0, dot) : name) + ".ERR"};
}
