/*
 * Checks the console that keeps its screen in memory: text is written, then rows, cursor and bell
 * count are read back. Columns and rows count from 1, and RowText leaves out the blanks at the end
 * of a row.
 */
#include "memory_console.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(MemoryConsoleTest, WrapsAtColumn80AndScrollsAtTheBottom) {
  MemoryConsole screen;
  screen.PlaceCursor(75, 25);
  // Columns 75 to 80 take 012345. The wrap at the bottom scrolls that row up to 24, and 6789 fills
  // columns 1 to 4 of row 25.
  screen.Write("0123456789");
  EXPECT_EQ(screen.RowText(24), std::string(74, ' ') + "012345");
  EXPECT_EQ(screen.RowText(25), "6789");
  EXPECT_EQ(screen.CursorColumn(), 5);
  EXPECT_EQ(screen.CursorRow(), 25);
}

TEST(MemoryConsoleTest, LastColumnTakesTheCursorToTheNextLine) {
  MemoryConsole screen;
  screen.Write(std::string(80, 'x'));
  EXPECT_EQ(screen.CursorColumn(), 1);
  EXPECT_EQ(screen.CursorRow(), 2);
}

TEST(MemoryConsoleTest, ControlCodesMoveTheCursorOrRing) {
  MemoryConsole screen;
  screen.PlaceCursor(1, 3);
  // The return puts X over a, the bell takes no column, and the line feed leaves column 2 for Y.
  screen.Write("abc\rX\a\nY");
  EXPECT_EQ(screen.RowText(3), "Xbc");
  EXPECT_EQ(screen.RowText(4), " Y");  // a line feed alone keeps the column
  EXPECT_EQ(screen.Bells(), 1);
  screen.WriteLine("");
  EXPECT_EQ(screen.CursorColumn(), 1);
  EXPECT_EQ(screen.CursorRow(), 5);
}

TEST(MemoryConsoleTest, ClearToLineEndKeepsTheCursor) {
  MemoryConsole screen;
  screen.Write("abcdef");
  screen.PlaceCursor(3, 1);
  screen.ClearToLineEnd();
  EXPECT_EQ(screen.RowText(1), "ab");
  EXPECT_EQ(screen.CursorColumn(), 3);
}

TEST(MemoryConsoleTest, TypedAheadKeysWaitScriptedKeysDoNot) {
  MemoryConsole screen;
  screen.Script("s");
  EXPECT_FALSE(screen.KeyWaiting());
  screen.TypeAhead("t");
  EXPECT_TRUE(screen.KeyWaiting());
  // The typed-ahead key comes first although the script was given earlier.
  EXPECT_EQ(screen.ReadKey(), 't');
  EXPECT_EQ(screen.ReadKey(), 's');
}

TEST(MemoryConsoleDeathTest, RunningOutOfScriptAborts) {
  MemoryConsole screen;
  EXPECT_DEATH(screen.ReadKey(), "end of the script");
}

}  // namespace
