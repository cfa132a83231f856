#include "terminal_console.hpp"

#include <sys/ioctl.h>
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "code_page_437.hpp"
#include "key_reader.hpp"
#include "screen_cursor.hpp"
#include "standard_output.hpp"
#include "terminal_mode.hpp"

namespace {

constexpr int kDefaultRows = 25;
// A terminal answers within milliseconds; one without an emulator behind it
// (a serial line, a bare pseudo-terminal) never does, and costs only this.
constexpr auto kPositionReplyTime = std::chrono::milliseconds(250);

void Send(std::string_view bytes) {
  WriteOut(bytes);
  FlushOut();
}

std::string Csi(int count, char command) { return "\x1b[" + std::to_string(count) + command; }

int TerminalRows() {
  winsize size{};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0) return size.ws_row;
  return kDefaultRows;
}

// The cursor position in a reply "ESC [ row ; column R" that ends `received`,
// together with where that reply begins.
std::optional<std::pair<ScreenCursor, std::size_t>> PositionReply(const std::string& received) {
  const std::size_t start = received.rfind("\x1b[");
  if (start == std::string::npos) return std::nullopt;
  ScreenCursor cursor;
  char end = 0;
  if (std::sscanf(received.c_str() + start, "\x1b[%d;%d%c", &cursor.Row, &cursor.Column, &end) != 3 || end != 'R') {
    return std::nullopt;
  }
  return std::pair{cursor, start};
}

// Asks the terminal where its cursor stands. What the user typed meanwhile
// stays behind as keys; an answer that comes too late is dropped by the key
// decoder whenever it arrives.
std::optional<ScreenCursor> AskCursorPosition(KeyReader& reader) {
  Send("\x1b[6n");
  const auto deadline = std::chrono::steady_clock::now() + kPositionReplyTime;
  std::string received;
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    const std::optional<char> byte = ReadByte(reader, static_cast<int>(std::max<long long>(left.count(), 0)));
    if (!byte) break;
    received.push_back(*byte);
    if (*byte != 'R') continue;
    if (const auto reply = PositionReply(received)) {
      DecodeBytes(reader, std::string_view(received).substr(0, reply->second));
      return reply->first;
    }
  }
  DecodeBytes(reader, received);
  return std::nullopt;
}

class TerminalConsole final : public Console {
 public:
  // Until the position is asked for or the screen cleared, the cursor is
  // taken to stand in column 1 (which the first line end makes true) of row
  // 1, which is no further down than the real row and keeps PlaceCursor's
  // relative moves on the right lines.
  TerminalConsole() {
    EnterRawMode(STDIN_FILENO);
    rows_ = TerminalRows();
    rowHoldsText_.assign(static_cast<std::size_t>(rows_), false);
    NoteCursorRow();
  }

  void ClearScreen() override {
    Send("\x1b[H\x1b[2J");
    cursor_ = {};
    positionKnown_ = true;
    std::fill(rowHoldsText_.begin(), rowHoldsText_.end(), false);
    NoteCursorRow();
  }

  // What stood on the screen before the run is unknown: the rows above the
  // cursor are taken to hold text, its own row when something was written on
  // it or the cursor is not at its start. Without an answer the row taken
  // stays.
  void LearnCursorPosition() override {
    if (positionKnown_) return;
    positionKnown_ = true;
    const auto position = AskCursorPosition(reader_);
    if (!position) return;
    const bool rowHeldText = rowHoldsText_[RowIndex()];
    cursor_ = {std::clamp(position->Column, 1, kScreenColumns), std::clamp(position->Row, 1, rows_)};
    std::fill(rowHoldsText_.begin(), rowHoldsText_.end(), false);
    std::fill_n(rowHoldsText_.begin(), cursor_.Row - 1, true);
    rowHoldsText_[RowIndex()] = rowHeldText || cursor_.Column > 1;
    NoteCursorRow();
  }

  // Rows are moved relative to the cursor, so a row guessed without the
  // terminal's reply still reaches the line it was taken from.
  void PlaceCursor(int column, int row) override {
    column = std::clamp(column, 1, kScreenColumns);
    row = std::clamp(row, 1, rows_);
    std::string moves;
    if (row < cursor_.Row) moves += Csi(cursor_.Row - row, 'A');
    if (row > cursor_.Row) moves += Csi(row - cursor_.Row, 'B');
    moves += '\r';
    if (column > 1) moves += Csi(column - 1, 'C');
    Send(moves);
    cursor_ = {column, row};
    NoteCursorRow();
  }

  int CursorColumn() const override { return cursor_.Column; }
  int CursorRow() const override { return cursor_.Row; }

  // From the row's start it empties the row; further right, text before
  // the cursor may remain.
  void ClearToLineEnd() override {
    Send("\x1b[K");
    if (cursor_.Column == 1) rowHoldsText_[RowIndex()] = false;
    NoteCursorRow();
  }

  bool KeyWaiting() override { return KeyReady(reader_); }
  char ReadKey() override { return NextKey(reader_); }

  void Write(std::string_view text) override {
    Send(TerminalBytes(text));
    NoteCursorRow();
  }

  // Standard output holds the count back while counts follow one another
  // quickly, and writes the newest before anything else.
  void WriteCount(std::string_view text) override {
    WriteOutCount(TerminalBytes(text));
    NoteCursorRow();
  }

 private:
  // The console wraps at column 80 by itself, so the cursor it keeps stays
  // true on a terminal of any width.
  std::string TerminalBytes(std::string_view text) {
    std::string bytes;
    for (char code : text) {
      if (code == '\a') {
        bytes += '\a';
      } else if (code == '\r') {
        bytes += '\r';
        cursor_.Column = 1;
      } else if (code == '\n') {
        // Index: one row down in the same column, scrolling at the bottom,
        // where the terminal would take "\n" back to column 1 as well.
        bytes +=
            "\x1b"
            "D";
        MoveDown();
      } else {
        AppendGlyph(bytes, code);
        rowHoldsText_[RowIndex()] = true;
        if (StepPastGlyph(cursor_)) {
          bytes += "\r\n";
          MoveDown();
        }
      }
    }
    return bytes;
  }

  std::size_t RowIndex() const { return static_cast<std::size_t>(cursor_.Row - 1); }
  // The way out ends the cursor's row when it holds text.
  void NoteCursorRow() const { NoteCursorLineHoldsText(rowHoldsText_[RowIndex()]); }

  void MoveDown() {
    if (LineFeed(cursor_, rows_)) {
      rowHoldsText_.erase(rowHoldsText_.begin());
      rowHoldsText_.push_back(false);
    }
  }

  KeyReader reader_;  // standard input
  ScreenCursor cursor_;
  bool positionKnown_ = false;  // asked for once, or the screen cleared
  int rows_ = kDefaultRows;
  std::vector<bool> rowHoldsText_;  // row 1 first
};

}  // namespace

Console& StartTerminalConsole() {
  static TerminalConsole console;
  return console;
}
