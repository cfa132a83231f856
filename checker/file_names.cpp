/*
 * Derives the names to show and the paths to open from one optional argument.
 */
#include "file_names.hpp"

#include "upcase.hpp"

FileNames DeriveFileNames(std::optional<std::string_view> argument) {
  if (!argument) return {"VELMARKD.TXT", "VELMARKD.ERR", "VELMARKD.TXT", "VELMARKD.ERR"};
  std::string name(*argument);
  UpcaseText(name);
  const std::size_t folderEnd = name.find_last_of("/\\");
  const std::size_t dot = name.rfind('.');
  // A dot in a folder name starts no extension: MAPS.OLD/MAP has its dot at 4 and its slash at 8,
  // so the list is MAPS.OLD/MAP.ERR.
  const bool hasExtension = dot != std::string::npos && (folderEnd == std::string::npos || dot > folderEnd);
  std::string errorList = (hasExtension ? name.substr(0, dot) : name) + ".ERR";
  const std::size_t fileStart = folderEnd == std::string::npos ? 0 : folderEnd + 1;
  std::string errorListPath = std::string(argument->substr(0, fileStart)) + errorList.substr(fileStart);
  return {name, std::move(errorList), std::string(*argument), std::move(errorListPath)};
}
