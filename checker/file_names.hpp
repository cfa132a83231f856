#pragma once
// The map file's and the error list's names, from the optional argument.
#include <optional>
#include <string>
#include <string_view>

struct FileNames {
  std::string InputName;      // as shown: upper-cased
  std::string ErrorListName;  // as shown: upper-cased
  // What is opened: the map file as typed, which the file system finds as
  // it stands and, where it does not exist so, in its DOS form (letter case
  // matched folder by folder); the error list by its shown file name in the
  // map file's folder as typed, so that both are found in the same folder.
  std::string InputPath;
  std::string ErrorListPath;
};

// Without an argument VELMARKD.TXT and VELMARKD.ERR. Otherwise the file
// named, upper-cased and never cut, its folder part kept whole; the error
// list is that name with its last extension replaced by ".ERR", or with
// ".ERR" added when it has none, in the same folder.
//
// For a name that DOS could hold (no folder part, a base of at most 8
// characters, at most one '.', an extension of at most 3) this is the DOS
// rule: nothing needs cutting, so MAP.TXT gives MAP.ERR, MYMAP MYMAP.ERR and
// .TXT .ERR. Cutting a longer name the DOS way would name a file that the
// user did not name, and write its error list over an unrelated file.
//
// On Linux map.txt and MAP.TXT may both exist: the one typed is the one
// read.
FileNames DeriveFileNames(std::optional<std::string_view> argument);
