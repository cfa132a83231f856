#include "picture_name.hpp"

#include <gtest/gtest.h>

namespace {

TEST(DefaultPictureName, ReplacesTheExtensionInTheMapFilesFolder) {
  const std::pair<const char*, const char*> cases[] = {
      {"velmark.txt", "velmark.svg"},
      {"examples/velmark.txt", "examples/velmark.svg"},
      {"a.b/map", "a.b/map.svg"},
      {"..\\maps\\NORTH.TXT", "..\\maps\\NORTH.svg"},
      {"map.old.txt", "map.old.svg"},
      {"map", "map.svg"},
      {".map", ".map.svg"},
      {"maps/.map", "maps/.map.svg"},
  };
  for (const auto& [map, picture] : cases) EXPECT_EQ(DefaultPictureName(map), picture) << map;
}

TEST(IsDotPicture, ByTheEndOfTheName) {
  EXPECT_TRUE(IsDotPicture("net.dot"));
  EXPECT_TRUE(IsDotPicture("NET.DOT"));
  EXPECT_TRUE(IsDotPicture("maps/.dot"));
  EXPECT_FALSE(IsDotPicture("net.svg"));
  EXPECT_FALSE(IsDotPicture("net.dotx"));
  EXPECT_FALSE(IsDotPicture("netdot"));
  EXPECT_FALSE(IsDotPicture("dot"));
}

}  // namespace
