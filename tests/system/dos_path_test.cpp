/*
 * Checks that ResolveDosName turns a name with backslashes or other letter case into the path of
 * the file that is there. Each test makes its files in the fixture's scratch folder and compares
 * the answer as text, so the spelling of the returned folders counts too.
 */
#include "dos_path.hpp"

#include <gtest/gtest.h>

#include "temp_folder.hpp"

namespace {

using DosPath = TempFolder;

TEST_F(DosPath, BackslashSeparatesFolders) {
  std::filesystem::create_directory(folder_ / "maps");
  WriteFile("maps/net.txt", "x");
  EXPECT_EQ(ResolveDosName(folder_.string() + "\\maps\\net.txt"), PathOf("maps/net.txt"));
}

TEST_F(DosPath, FindsCaseVariantsFolderByFolder) {
  std::filesystem::create_directory(folder_ / "Maps");
  WriteFile("Maps/net.txt", "x");
  EXPECT_EQ(ResolveDosName(folder_.string() + "/MAPS/NET.TXT"), PathOf("Maps/net.txt"));
  EXPECT_EQ(ResolveDosName(folder_.string() + "\\maps\\Net.Txt"), PathOf("Maps/net.txt"));
}

TEST_F(DosPath, ExactNameWinsAndUnknownNamesStayAsWritten) {
  WriteFile("MAP.TXT", "upper");
  // Needs a file system that tells case apart; elsewhere this write would land in the file above.
  WriteFile("map.txt", "lower");
  EXPECT_EQ(ResolveDosName(PathOf("map.txt")), PathOf("map.txt"));
  EXPECT_EQ(ResolveDosName(PathOf("MAP.TXT")), PathOf("MAP.TXT"));
  EXPECT_EQ(ResolveDosName(PathOf("Map.Txt")), PathOf("MAP.TXT"));  // the smallest variant
  EXPECT_EQ(ResolveDosName(PathOf("NEW.ERR")), PathOf("NEW.ERR"));
  EXPECT_EQ(ResolveDosName(PathOf("gone/NEW.ERR")), PathOf("gone/NEW.ERR"));
}

TEST_F(DosPath, RelativeNamesAndDotFolders) {
  // The working folder belongs to the whole process, so it is put back before the scratch folder
  // is removed.
  const auto previous = std::filesystem::current_path();
  std::filesystem::create_directory(folder_ / "sub");
  WriteFile("velmark.txt", "x");
  std::filesystem::current_path(folder_ / "sub");
  EXPECT_EQ(ResolveDosName("..\\VELMARK.TXT"), "../velmark.txt");
  EXPECT_EQ(ResolveDosName(".\\x.txt"), "./x.txt");
  std::filesystem::current_path(folder_);
  EXPECT_EQ(ResolveDosName("VELMARK.TXT"), "velmark.txt");
  std::filesystem::current_path(previous);
}

}  // namespace
