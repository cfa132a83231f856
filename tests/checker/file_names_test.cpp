#include "file_names.hpp"

#include <gtest/gtest.h>

TEST(DeriveFileNames, FromTheArgument) {
  struct Case {
    std::optional<std::string_view> Argument;
    const char* Input;
    const char* ErrorList;
  };
  const Case cases[] = {
      // Names that DOS could hold: the DOS rule, which cuts nothing here.
      {std::nullopt, "VELMARKD.TXT", "VELMARKD.ERR"},
      {"map.txt", "MAP.TXT", "MAP.ERR"},
      {"mymap", "MYMAP", "MYMAP.ERR"},
      {"mymap123.abc", "MYMAP123.ABC", "MYMAP123.ERR"},
      {".txt", ".TXT", ".ERR"},
      {"map.", "MAP.", "MAP.ERR"},
      {"net.err", "NET.ERR", "NET.ERR"},
      {"", "", ".ERR"},
      {"\x84map.txt", "\x84MAP.TXT", "\x84MAP.ERR"},
      // Any other name is read as named; the last extension gives way to .ERR.
      {"averylongname.text", "AVERYLONGNAME.TEXT", "AVERYLONGNAME.ERR"},
      {"averylongname", "AVERYLONGNAME", "AVERYLONGNAME.ERR"},
      {"my.map.txt", "MY.MAP.TXT", "MY.MAP.ERR"},
      {"map.error", "MAP.ERROR", "MAP.ERR"},
      {"my.map.err", "MY.MAP.ERR", "MY.MAP.ERR"},
      {"../longfoldername/net.txt", "../LONGFOLDERNAME/NET.TXT", "../LONGFOLDERNAME/NET.ERR"},
      {"..\\map.txt", "..\\MAP.TXT", "..\\MAP.ERR"},
      {"a:map.txt", "A:MAP.TXT", "A:MAP.ERR"},
      {"/usr/share/doc/velmark-tools/examples/velmark.txt", "/USR/SHARE/DOC/VELMARK-TOOLS/EXAMPLES/VELMARK.TXT",
       "/USR/SHARE/DOC/VELMARK-TOOLS/EXAMPLES/VELMARK.ERR"},
      // A '.' in a folder part is no extension of the file.
      {"maps.old/net", "MAPS.OLD/NET", "MAPS.OLD/NET.ERR"},
      {"maps.old\\net", "MAPS.OLD\\NET", "MAPS.OLD\\NET.ERR"},
      {"sub/.txt", "SUB/.TXT", "SUB/.ERR"},
  };
  for (const Case& c : cases) {
    const FileNames names = DeriveFileNames(c.Argument);
    EXPECT_EQ(names.InputName, c.Input) << c.Input;
    EXPECT_EQ(names.ErrorListName, c.ErrorList) << c.Input;
  }
}

// The files opened: the map file as typed, the error list by its shown file
// name in the folder as typed, so that both stand in the folder that the
// file system finds for the name typed.
TEST(DeriveFileNames, OpensTheNameAsTyped) {
  struct Case {
    std::optional<std::string_view> Argument;
    const char* InputPath;
    const char* ErrorListPath;
  };
  const Case cases[] = {
      {std::nullopt, "VELMARKD.TXT", "VELMARKD.ERR"},
      {"map.txt", "map.txt", "MAP.ERR"},
      {"maps/net.txt", "maps/net.txt", "maps/NET.ERR"},
      {"Maps\\Sub/net.txt", "Maps\\Sub/net.txt", "Maps\\Sub/NET.ERR"},
      {"../longfoldername/my.map.txt", "../longfoldername/my.map.txt", "../longfoldername/MY.MAP.ERR"},
      {"maps.old/net", "maps.old/net", "maps.old/NET.ERR"},
      {"", "", ".ERR"},
  };
  for (const Case& c : cases) {
    const FileNames names = DeriveFileNames(c.Argument);
    EXPECT_EQ(names.InputPath, c.InputPath) << c.InputPath;
    EXPECT_EQ(names.ErrorListPath, c.ErrorListPath) << c.InputPath;
  }
}
