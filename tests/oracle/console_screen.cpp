#include "console_screen.hpp"

#include <string>
#include <vector>

namespace {

constexpr std::size_t kColumns = 80;
constexpr std::size_t kRows = 25;

struct Screen {
  std::vector<std::string> Rows = std::vector<std::string>(kRows, std::string(kColumns, ' '));
  std::size_t Column = 0;  // 0-based
  std::size_t Row = 0;     // 0-based
};

void GoToNextRow(Screen& screen) {
  screen.Column = 0;
  if (screen.Row + 1 < kRows) {
    ++screen.Row;
    return;
  }
  screen.Rows.erase(screen.Rows.begin());
  screen.Rows.emplace_back(kColumns, ' ');
}

// The cursor leaves the right edge as soon as the last column is written, as a DOS console's does, so a row of
// exactly 80 characters followed by a line end leaves an empty row.
void PutCharacter(Screen& screen, char character) {
  screen.Rows[screen.Row][screen.Column] = character;
  ++screen.Column;
  if (screen.Column == kColumns) GoToNextRow(screen);
}

}  // namespace

std::vector<std::string> ScreenRows(std::string_view console) {
  Screen screen;
  for (char character : console) {
    if (character == '\r') {
      screen.Column = 0;
    } else if (character == '\n') {
      GoToNextRow(screen);
    } else if (character == '\a') {
      // The bell sounds without moving the cursor.
    } else {
      PutCharacter(screen, character);
    }
  }
  for (std::string& row : screen.Rows) {
    std::size_t end = row.find_last_not_of(' ');
    row.resize(end == std::string::npos ? 0 : end + 1);
  }
  return screen.Rows;
}
