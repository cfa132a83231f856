#pragma once
// An 80 x 25 console in memory, for tests: a screen of cells, a cursor, a
// count of bells and scripted keys.
#include <array>
#include <string>
#include <string_view>

#include "console.hpp"
#include "screen_cursor.hpp"

class MemoryConsole final : public Console {
 public:
  static constexpr int kRows = 25;

  MemoryConsole();

  // Keys that are already waiting when the program next looks (type-ahead).
  void TypeAhead(std::string_view keys);
  // Keys that arrive one by one whenever the program waits for a key. When
  // they run out the test has gone wrong, and the program is aborted.
  void Script(std::string_view keys);

  // The row's text without its trailing blanks.
  std::string RowText(int row) const;
  int Bells() const { return bells_; }
  // Where the cursor stood when the last key was read.
  ScreenCursor CursorAtLastKey() const { return cursorAtLastKey_; }

  void ClearScreen() override;
  void PlaceCursor(int column, int row) override;
  int CursorColumn() const override { return cursor_.Column; }
  int CursorRow() const override { return cursor_.Row; }
  void ClearToLineEnd() override;
  bool KeyWaiting() override { return !typedAhead_.empty(); }
  char ReadKey() override;
  void Write(std::string_view text) override;

 private:
  void FeedLine();

  std::array<std::string, kRows> cells_;  // each row kScreenColumns cells
  ScreenCursor cursor_;
  ScreenCursor cursorAtLastKey_;
  int bells_ = 0;
  std::string typedAhead_;
  std::string script_;
};
