#pragma once
// The text console: 80 columns, columns and rows counted from 1, texts in
// code page 437. Whatever is written reaches the screen at once.
#include <string_view>

class Console {
 public:
  virtual ~Console() = default;

  virtual void ClearScreen() = 0;  // the cursor goes to column 1, row 1
  virtual void PlaceCursor(int column, int row) = 0;
  virtual int CursorColumn() const = 0;
  virtual int CursorRow() const = 0;
  // Makes CursorColumn and CursorRow true before they are relied on (an
  // editor field): a console that does not know where its cursor stands
  // asks, once a run; the others know already.
  virtual void LearnCursorPosition() {}
  virtual void ClearToLineEnd() = 0;  // the cursor stays
  virtual bool KeyWaiting() = 0;
  // One key, without echo: an ordinary key gives its code (Enter 13, Escape
  // 27, Backspace 8), an extended key gives 0 and, at the next call, its scan
  // code.
  virtual char ReadKey() = 0;
  // Writes at the cursor, on to the next line at the right edge and scrolling
  // at the bottom. Code 13 returns to column 1, code 10 moves one row down,
  // code 7 rings the bell without moving the cursor.
  virtual void Write(std::string_view text) = 0;
  // Writes a running count that ends with a CR, over the previous one. A
  // terminal may leave out counts that would show too briefly to be read,
  // never the last one.
  virtual void WriteCount(std::string_view text) { Write(text); }

  // The text, then the start of the next line.
  void WriteLine(std::string_view text);
};
