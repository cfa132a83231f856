/*
 * Edits one line of text on the console until Enter accepts it. LineEditor filters the suggestion,
 * fixes the field's place and then loops: Redraw shows the shared EditState, one key is read, and
 * HandleKey applies it or ends the program on Escape. Key handlers change text and cursor only in
 * the state, so Redraw must run before the next key: it shows the result and pulls the cursor back
 * into the field.
 */
#include "line_editor.hpp"

#include "active_console.hpp"
#include "key_decoder.hpp"
#include "program_exit.hpp"
#include "screen_cursor.hpp"

namespace {

constexpr char kBackspace = 8;
constexpr char kEnter = 13;
constexpr char kEscape = 27;
constexpr char kBell = 7;

// A field ends before this column.
constexpr int kFieldEndColumn = 79;

struct EditState {
  std::string EditText;
  // Counts from 1 and is at most the text's length plus 1, the place for appending.
  int CursorCell = 1;
  int FieldWidth = 1;
  int FieldColumn = 1;
  int FieldRow = 1;
};

int TextLength(const EditState& state) { return static_cast<int>(state.EditText.size()); }

void DiscardTypeAhead(Console& console) {
  while (console.KeyWaiting()) console.ReadKey();
}

std::string FilterDefault(const std::string& suggested, const CharSet& allowed, int maxLength) {
  std::string kept;
  for (char c : suggested) {
    // The limit counts kept characters, not those read: with only letters allowed and maxLength 2,
    // "a-bc" gives "ab".
    if (static_cast<int>(kept.size()) >= maxLength) break;
    if (InSet(allowed, c)) kept.push_back(c);
  }
  return kept;
}

// From column 60, 40 characters would pass the end, so the width is 19 and the last cell is column
// 78. From column 79 on the result is below 1, which makes PlaceField start a new line.
int FieldWidthAt(int fieldColumn, int maxLength) {
  return fieldColumn + maxLength > kFieldEndColumn ? kFieldEndColumn - fieldColumn : maxLength;
}

void PlaceField(Console& console, EditState& state, int maxLength) {
  if (FieldWidthAt(console.CursorColumn(), maxLength) < 1) console.WriteLine("");
  state.FieldColumn = console.CursorColumn();
  state.FieldWidth = FieldWidthAt(state.FieldColumn, maxLength);
  state.FieldRow = console.CursorRow();
}

void Redraw(Console& console, EditState& state) {
  console.PlaceCursor(state.FieldColumn, state.FieldRow);
  console.ClearToLineEnd();
  console.Write(state.EditText);
  // A text that runs past the right edge goes on below; on the bottom row
  // the screen scrolls instead and takes the field's row up with it.
  const int rowsBelow = (state.FieldColumn - 1 + TextLength(state)) / kScreenColumns;
  // Subtracts the rows scrolled: if the text should end one row down but the cursor is still on
  // the field's row, 1 - 0 moves FieldRow up by one.
  state.FieldRow -= rowsBelow - (console.CursorRow() - state.FieldRow);
  if (state.CursorCell > state.FieldWidth) {
    state.CursorCell = state.FieldWidth;
    Beep();
  }
  console.PlaceCursor(state.FieldColumn + state.CursorCell - 1, state.FieldRow);
}

[[noreturn]] void AbortProgram(Console& console) {
  console.WriteLine("");
  console.WriteLine("Programm abgebrochen!!!");
  EndProgram(0);
}

void HandleExtendedKey(EditState& state, char scanCode) {
  switch (static_cast<ScanCode>(scanCode)) {
    case ScanCode::F1: break;
    case ScanCode::Home: state.CursorCell = 1; break;
    case ScanCode::Left:
      if (state.CursorCell > 1) --state.CursorCell;
      break;
    case ScanCode::Right:
      if (state.CursorCell <= TextLength(state)) ++state.CursorCell;
      break;
    case ScanCode::End: state.CursorCell = TextLength(state) + 1; break;
    case ScanCode::Delete:
      if (state.CursorCell <= TextLength(state)) state.EditText.erase(state.CursorCell - 1, 1);
      break;
    default: Beep();
  }
}

void TypeCharacter(EditState& state, char c) {
  // With width 1 this branch takes each typed character, so it replaces a suggested "N". The text
  // reaches at least to the cell before the cursor, so the resize cuts but never pads.
  if (state.CursorCell == state.FieldWidth) {
    // The last cell takes the character whether or not one stands there, and
    // the text ends with it.
    state.EditText.resize(state.FieldWidth - 1);
    state.EditText.push_back(c);
    Beep();
  } else if (TextLength(state) < state.FieldWidth) {
    state.EditText.insert(state.EditText.begin() + (state.CursorCell - 1), c);
    ++state.CursorCell;
  } else {
    Beep();
  }
}

void HandleKey(Console& console, EditState& state, char key, const CharSet& allowed) {
  if (key == kBackspace) {
    if (state.CursorCell > 1) {
      state.EditText.erase(state.CursorCell - 2, 1);
      --state.CursorCell;
    }
  } else if (key == kEscape) {
    AbortProgram(console);
  } else if (key == kExtendedKey) {
    // The scan code follows as a second key and must be read here, or the loop would take it for a
    // typed character.
    HandleExtendedKey(state, console.ReadKey());
  } else if (InSet(allowed, key)) {
    TypeCharacter(state, key);
  }
}

}  // namespace

std::string LineEditor(std::string suggested, CharSet allowed, std::int16_t maxLength) {
  Console& console = ActiveConsole();
  console.LearnCursorPosition();
  DiscardTypeAhead(console);
  EditState state;
  state.EditText = FilterDefault(suggested, allowed, maxLength);
  state.CursorCell = TextLength(state) + 1;
  PlaceField(console, state, maxLength);
  for (;;) {
    Redraw(console, state);
    const char key = console.ReadKey();
    HandleKey(console, state, key, allowed);
    if (key == kEnter && !state.EditText.empty()) break;
  }
  console.WriteLine("");
  return state.EditText;
}

void Beep() { ActiveConsole().Write(std::string_view(&kBell, 1)); }
