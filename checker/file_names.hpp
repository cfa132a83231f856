#pragma once
// The map file's and the error list's names, from the optional argument.
#include <optional>
#include <string>
#include <string_view>

struct FileNames {
  std::string InputName;
  std::string ErrorListName;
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
FileNames DeriveFileNames(std::optional<std::string_view> argument);
