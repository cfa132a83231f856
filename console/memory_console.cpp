/*
 * Plays both screen and keyboard without a terminal: writing fills cells and moves the cursor, and
 * reading takes keys from two queues. Typed-ahead keys go first and alone count as waiting;
 * scripted ones show up only when a key is read.
 */
#include "memory_console.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

const std::string kBlankRow(kScreenColumns, ' ');

char TakeFirst(std::string& keys) {
  const char key = keys.front();
  keys.erase(0, 1);
  return key;
}

}  // namespace

MemoryConsole::MemoryConsole() { cells_.fill(kBlankRow); }

void MemoryConsole::TypeAhead(std::string_view keys) { typedAhead_.append(keys); }
void MemoryConsole::Script(std::string_view keys) { script_.append(keys); }

std::string MemoryConsole::RowText(int row) const {
  // Rows count from 1; one outside the screen makes at() throw.
  const std::string& cells = cells_.at(static_cast<std::size_t>(row - 1));
  // In a blank row the search gives npos, and adding 1 wraps it to 0, so the text is empty.
  return cells.substr(0, cells.find_last_not_of(' ') + 1);
}

void MemoryConsole::ClearScreen() {
  cells_.fill(kBlankRow);
  cursor_ = {};
}

void MemoryConsole::PlaceCursor(int column, int row) {
  cursor_ = {std::clamp(column, 1, kScreenColumns), std::clamp(row, 1, kRows)};
}

void MemoryConsole::ClearToLineEnd() {
  std::string& cells = cells_[static_cast<std::size_t>(cursor_.Row - 1)];
  std::fill(cells.begin() + (cursor_.Column - 1), cells.end(), ' ');
}

char MemoryConsole::ReadKey() {
  // Noted before a key is taken, so it shows where the program was prompting.
  cursorAtLastKey_ = cursor_;
  if (!typedAhead_.empty()) return TakeFirst(typedAhead_);
  if (!script_.empty()) return TakeFirst(script_);
  std::fputs("MemoryConsole: the program waits for a key after the end of the script\n", stderr);
  std::abort();
}

void MemoryConsole::Write(std::string_view text) {
  for (char code : text) {
    if (code == '\a') {
      ++bells_;
    } else if (code == '\r') {
      cursor_.Column = 1;
    } else if (code == '\n') {
      FeedLine();
    } else {
      cells_[static_cast<std::size_t>(cursor_.Row - 1)][static_cast<std::size_t>(cursor_.Column - 1)] = code;
      // A glyph in column 80 wraps at once; on row 25 that scrolls the screen.
      if (StepPastGlyph(cursor_)) FeedLine();
    }
  }
}

void MemoryConsole::FeedLine() {
  if (!LineFeed(cursor_, kRows)) return;
  // The top row comes round to the bottom, where it is blanked.
  std::rotate(cells_.begin(), cells_.begin() + 1, cells_.end());
  cells_.back() = kBlankRow;
}
