#include "map_reading.hpp"

#include <gtest/gtest.h>

#include "temp_folder.hpp"

namespace {

using MapReadingTest = TempFolder;

TEST_F(MapReadingTest, FaultyLinesAreReportedAndLeftOut) {
  WriteFile("map.txt",
            "QQ1AA,JO31AA,1, , ,(QQ1BB,QQ1CC),\r\n"
            // Faulty after its link list: none of the line may reach the picture.
            "QQ1BB,JO31AB,2, , ,(QQ1AA),Comment" +
                std::string(70, 'x') +
                "\r\n"
                "  #QQ1CC,JO32AA,3, , ,(QQ1AA),  \r\n"
                "QQ1CC,JO32AA,4, , ,(),\r\n");
  MapReading reading;
  ASSERT_TRUE(ReadMap(PathOf("map.txt"), reading));
  ASSERT_EQ(reading.Faults.size(), 3u);
  EXPECT_EQ(reading.Faults[0].Line, 2);
  EXPECT_EQ(reading.Faults[0].Message, "Comment too long");
  EXPECT_EQ(reading.Faults[1].Line, 4);
  EXPECT_EQ(reading.Faults[1].Message, "QQ1CC: double entry");
  EXPECT_EQ(reading.Faults[2].Line, 4);
  EXPECT_EQ(reading.Faults[2].Message, "Wrong type value 4");
  EXPECT_EQ(reading.SkippedLines, 2u);

  const StationRecord* skipped = FindStation(reading.Index, "QQ1BB");
  ASSERT_NE(skipped, nullptr);
  EXPECT_EQ(skipped->LineNo, 0);
  EXPECT_EQ(skipped->LinkList, nullptr);
  const StationRecord* kept = FindStation(reading.Index, "QQ1CC");
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->LineNo, 3);  // the trimmed '#' line, not the faulty line after it
  EXPECT_EQ(kept->StationType, 3);

  // The faulty lines that name a station, each with its last fault.
  ASSERT_EQ(reading.Facts.Skipped.size(), 2u);
  EXPECT_EQ(reading.Facts.Skipped[0].Callsign, "QQ1BB");
  EXPECT_EQ(reading.Facts.Skipped[0].Line, 2);
  EXPECT_EQ(reading.Facts.Skipped[0].Fault, "Comment too long");
  EXPECT_EQ(reading.Facts.Skipped[1].Callsign, "QQ1CC");
  EXPECT_EQ(reading.Facts.Skipped[1].Line, 4);
  EXPECT_EQ(reading.Facts.Skipped[1].Fault, "Wrong type value 4");
}

TEST_F(MapReadingTest, TheNumbersOfTheSoundLinesAreKeptAsWritten) {
  WriteFile("map.txt",
            "qq1aa,JO31AA,1,  145.2875 ,12.5,(),\r\n"
            "QQ1BB,JO31AB,2,1E$A,12.5km,(),\r\n"
            "QQ1CC,JO32AA,3, , ,(),\r\n");
  MapReading reading;
  ASSERT_TRUE(ReadMap(PathOf("map.txt"), reading));
  const std::vector<WrittenNumbers>& numbers = reading.Facts.NumbersOfLine;
  ASSERT_EQ(numbers.size(), 4u);
  EXPECT_EQ(numbers[1].Frequency, "145.2875");
  EXPECT_EQ(numbers[1].Radius, "12.5");
  EXPECT_EQ(numbers[2].Frequency, "");  // the faulty line's are not kept
  EXPECT_EQ(numbers[3].Frequency, "");
  EXPECT_EQ(numbers[3].Radius, "");
  ASSERT_EQ(reading.Facts.Skipped.size(), 1u);
  EXPECT_EQ(reading.Facts.Skipped[0].Callsign, "QQ1BB");
}

// Leaving out the faulty middle line brings two lines of one callsign
// together; the file has no double entry, so none is reported.
TEST_F(MapReadingTest, LeavingOutALineMakesNoDoubleEntry) {
  WriteFile("map.txt",
            "QQ1AA,JO31AA,1, , ,(),first\r\n"
            "QQ1BB,JO31AAA,1, , ,(),\r\n"
            "QQ1AA,JO31AB,1, , ,(),second\r\n");
  MapReading reading;
  ASSERT_TRUE(ReadMap(PathOf("map.txt"), reading));
  ASSERT_EQ(reading.Faults.size(), 1u);
  EXPECT_EQ(reading.Faults[0].Message, "Locator too long");
  const StationRecord* station = FindStation(reading.Index, "QQ1AA");
  ASSERT_NE(station, nullptr);
  EXPECT_EQ(station->LineNo, 3);
  EXPECT_EQ(station->Comment, "second");
}

TEST_F(MapReadingTest, AMissingFileOrAFolderCannotBeRead) {
  MapReading reading;
  EXPECT_FALSE(ReadMap(PathOf("missing.txt"), reading));
  EXPECT_FALSE(ReadMap(folder_.string(), reading));
}

}  // namespace
