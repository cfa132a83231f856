#pragma once
// The cursor as writing moves it on an 80-column screen: past the last column
// it goes on to the start of the next line, and below the bottom row the
// screen scrolls while the cursor stays on that row.

inline constexpr int kScreenColumns = 80;

struct ScreenCursor {
  int Column = 1;
  int Row = 1;
};

// One row down. True when the cursor stood on the bottom row, so that the
// screen scrolls instead.
inline bool LineFeed(ScreenCursor& cursor, int rows) {
  if (cursor.Row < rows) {
    ++cursor.Row;
    return false;
  }
  return true;
}

// Behind a glyph just written at the cursor. True when that glyph took the
// last column: the cursor is then at column 1 and the caller feeds the line.
inline bool StepPastGlyph(ScreenCursor& cursor) {
  if (++cursor.Column <= kScreenColumns) return false;
  cursor.Column = 1;
  return true;
}
