#include "file_names.hpp"

#include <gtest/gtest.h>

TEST(DeriveFileNames, FromTheArgument) {
  struct Case {
    std::optional<std::string_view> argument;
    const char* input;
    const char* errorList;
  };
  const Case cases[] = {
      {std::nullopt, "VELMARKD.TXT", "VELMARKD.ERR"},
      {"map.txt", "MAP.TXT", "MAP.ERR"},
      {"mymap", "MYMAP", "MYMAP.ERR"},
      {"averylongname.text", "AVERYLON.TEX", "AVERYLON.ERR"},
      {"a:map.txt", "A:MAP.TXT", "A:MAP.ERR"},
      {".txt", ".TXT", ".ERR"},
      {"..\\map.txt", "..\\M", ".ERR"},
      {"map.", "MAP.", "MAP.ERR"},
      {"net.err", "NET.ERR", "NET.ERR"},
      {"", "", ".ERR"},
      {"\x84map.txt", "\x84MAP.TXT", "\x84MAP.ERR"},
  };
  for (const Case& c : cases) {
    const FileNames names = DeriveFileNames(c.argument);
    EXPECT_EQ(names.InputName, c.input) << c.input;
    EXPECT_EQ(names.ErrorListName, c.errorList) << c.input;
  }
}
