#include "stream_console.hpp"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "code_page_437.hpp"
#include "key_reader.hpp"
#include "screen_cursor.hpp"
#include "standard_output.hpp"

namespace {

// A transcript is a screen without a bottom: it never scrolls.
constexpr int kNoBottom = 1 << 30;

class StreamConsole final : public Console {
 public:
  void ClearScreen() override {
    LeaveRows(1);
    cursor_ = {};
  }

  // A jump back up cannot be shown, so a rewritten row follows below the
  // rows it replaces.
  void PlaceCursor(int column, int row) override {
    row = std::max(row, 1);
    if (row < top_ || row >= top_ + static_cast<int>(rows_.size())) LeaveRows(row);
    cursor_ = {std::clamp(column, 1, kScreenColumns), row};
  }

  int CursorColumn() const override { return cursor_.Column; }
  int CursorRow() const override { return cursor_.Row; }

  void ClearToLineEnd() override {
    std::string& cells = CursorCells();
    cells.resize(std::min(cells.size(), static_cast<std::size_t>(cursor_.Column - 1)));
  }

  // Bytes waiting in a pipe or file are the script's answers, not keys typed
  // ahead of a prompt, so none is ever thrown away.
  bool KeyWaiting() override { return false; }
  char ReadKey() override { return NextKey(reader_); }

  // A bell leaves no trace in a transcript.
  void Write(std::string_view text) override {
    for (char code : text) {
      if (code == '\r') {
        cursor_.Column = 1;
      } else if (code == '\n') {
        MoveDown();
        WriteRowsAbove(cursor_.Row);
      } else if (code != '\a') {
        PutGlyph(code);
        // A wrapped row stays unwritten with the row it goes on from, since
        // the editor may still redraw the text that runs across both.
        if (StepPastGlyph(cursor_)) MoveDown();
      }
    }
  }

  // Writes the unwritten rows that hold something.
  void LeaveRows(int newTop) {
    while (!rows_.empty() && rows_.back().find_first_not_of(' ') == std::string::npos) rows_.pop_back();
    WriteRowsAbove(top_ + static_cast<int>(rows_.size()));
    rows_.assign(1, std::string());
    top_ = newTop;
  }

 private:
  std::string& CursorCells() { return rows_[static_cast<std::size_t>(cursor_.Row - top_)]; }

  void PutGlyph(char code) {
    std::string& cells = CursorCells();
    const auto cell = static_cast<std::size_t>(cursor_.Column - 1);
    if (cells.size() <= cell) cells.resize(cell + 1, ' ');
    cells[cell] = code;
  }

  void MoveDown() {
    LineFeed(cursor_, kNoBottom);
    if (cursor_.Row - top_ == static_cast<int>(rows_.size())) rows_.emplace_back();
  }

  void WriteRowsAbove(int row) {
    std::string bytes;
    for (; top_ < row && !rows_.empty(); ++top_) {
      const std::string& cells = rows_.front();
      for (char code : cells.substr(0, cells.find_last_not_of(' ') + 1)) AppendGlyph(bytes, code);
      bytes += '\n';
      rows_.erase(rows_.begin());
    }
    WriteOut(bytes);
    FlushOut();
  }

  KeyReader reader_;  // standard input
  ScreenCursor cursor_;
  // The rows from `top_` down to the cursor's that are not written yet.
  std::vector<std::string> rows_{std::string()};
  int top_ = 1;
};

StreamConsole console;

// The rows the program ended on are still unwritten. exit is already under
// way, so a failed write must not stop the program once more.
void WriteLastRows() {
  DiscardOutputOnFailure();
  console.LeaveRows(1);
  FlushOut();
}

}  // namespace

Console& StartStreamConsole() {
  std::atexit(WriteLastRows);
  return console;
}
