/*
 * Drives LineEditor with scripted keys on a console held in memory, then checks the returned text,
 * the cursor, the rows and the number of bells. A test makes its console the active one, writes a
 * prompt, queues the keys and calls the editor, which takes the cursor's place as the start of its
 * field. Tables cover the keys, the field's size and prompts near the right edge. Escape ends the
 * process, so those cases run in child processes that print their screen on exit.
 */
#include "line_editor.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "active_console.hpp"
#include "char_sets.hpp"
#include "key_codes.hpp"
#include "memory_console.hpp"

namespace {

const std::string kSourcePrompt = "QuellDateiName      : ";
const std::string kExamplesPrompt = "Willst Du Beispiele (J/N) ? ";
const std::string kSavePrompt = "Datei trotzdem abspeichern? ";
// With its last blank the prompt has 47 characters, so the field begins in column 48. The expected
// rows of the long default depend on that length.
const std::string kRetryPrompt = "Bitte neuen Namen eingeben oder ESC druecken : ";
// Exactly 40 characters: 26 letters, ten digits and the four of the ending. That is the longest
// text these fields take.
const std::string kForty = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.TXT";

constexpr int kPromptRow = 3;

// Escape ends the program with exit code 0, which ctest would count as a
// pass. An exit in the middle of a test that does not expect one fails.
bool exitExpected = false;

void FailUnexpectedExit() {
  // Without a current test the program is ending normally after the run, and its own exit code
  // stands.
  if (exitExpected || testing::UnitTest::GetInstance()->current_test_info() == nullptr) return;
  std::fputs("The program ended in the middle of a test.\n", stderr);
  // This runs inside an exit handler, where calling std::exit again is undefined. _Exit ends the
  // process at once with a failing code.
  std::_Exit(1);
}

// The variable exists for its initialiser, which registers the handler before main starts.
[[maybe_unused]] const bool kUnexpectedExitFails = std::atexit(FailUnexpectedExit) == 0;

// Cells are counted from 1 at the first column behind the prompt. A cursor behind a text of seven
// characters therefore stands in cell 8.
struct EditCase {
  const char* Name;
  std::string Prompt;
  std::string Default;
  CharSet Allowed;
  int MaxLength;
  std::string Keys;
  std::string Text;      // what the editor returns
  int Cell;              // the field cell the cursor stood on when Enter was read
  std::string FieldRow;  // the prompt's row afterwards
  std::string RowBelow;
  // The bell rings when the cursor reaches the field's last cell and for extended keys without a
  // use. Five such keys and F2 to F10 make the 14 of one case.
  int Bells;
  // Stands last with a default, so that cases without old text can leave it out.
  std::string OldRow = "";  // what stood on the prompt's row before
};

// GoogleTest finds this by its name and prints the case's name in place of the raw bytes of the
// struct.
void PrintTo(const EditCase& value, std::ostream* out) { *out << value.Name; }

// The size of the field decides where a typed J lands. With one cell, N fills it and rings, then J
// replaces N and rings again: "J", two bells. With two cells, the cursor waits behind N, and J
// fills the last cell: "NJ", one bell. The cursor is then pulled back onto J, so a backspace
// removes the N in front of it and leaves "J" with the cursor in cell 1.
const EditCase kEditCases[] = {
    // The key table.
    {"EnterKeepsTheDefault", kSourcePrompt, "ALT.TXT", FileNameChars, 40, kEnter, "ALT.TXT", 8,
     kSourcePrompt + "ALT.TXT", "", 0},
    {"BackspaceRemovesInFrontOfTheCursor", kSourcePrompt, "ALT.TXT", FileNameChars, 40,
     kBackspace + kBackspace + kEnter, "ALT.T", 6, kSourcePrompt + "ALT.T", "", 0},
    {"BackspaceInsideTheText", kSourcePrompt, "ABC", FileNameChars, 40, kLeft + kBackspace + kEnter, "AC", 2,
     kSourcePrompt + "AC", "", 0},
    {"BackspaceInCellOneDoesNothing", kSourcePrompt, "AB", FileNameChars, 40, kHome + kBackspace + kEnter, "AB", 1,
     kSourcePrompt + "AB", "", 0},
    {"CharacterIsInsertedAtTheCursor", kSourcePrompt, "AC", FileNameChars, 40, kLeft + "B" + kEnter, "ABC", 3,
     kSourcePrompt + "ABC", "", 0},
    {"KeysOutsideTheSetAreIgnoredSilently", kSourcePrompt, "", FileNameChars, 40,
     " *?\x84"
     "a" +
         kEnter,
     "a", 2, kSourcePrompt + "a", "", 0},
    {"EnterOnAnEmptyFieldDoesNothing", kSourcePrompt, "", FileNameChars, 40, kEnter + kEnter + "X" + kEnter, "X", 2,
     kSourcePrompt + "X", "", 0},
    // The extended keys.
    {"F1DoesNothing", kSourcePrompt, "ABC", FileNameChars, 40, FunctionKey(1) + kEnter, "ABC", 4, kSourcePrompt + "ABC",
     "", 0},
    {"HomeGoesToTheFirstCell", kSourcePrompt, "BC", FileNameChars, 40, kHome + "A" + kEnter, "ABC", 2,
     kSourcePrompt + "ABC", "", 0},
    {"LeftInCellOneDoesNothing", kSourcePrompt, "AB", FileNameChars, 40, kHome + kLeft + kEnter, "AB", 1,
     kSourcePrompt + "AB", "", 0},
    {"RightStopsBehindTheText", kSourcePrompt, "AB", FileNameChars, 40, kHome + kRight + kRight + kRight + kEnter, "AB",
     3, kSourcePrompt + "AB", "", 0},
    {"EndGoesBehindTheText", kSourcePrompt, "ABC", FileNameChars, 40, kHome + kEnd + "D" + kEnter, "ABCD", 5,
     kSourcePrompt + "ABCD", "", 0},
    {"DeleteRemovesAtTheCursor", kSourcePrompt, "ABC", FileNameChars, 40, kHome + kDelete + kEnter, "BC", 1,
     kSourcePrompt + "BC", "", 0},
    {"DeleteBehindTheTextDoesNothing", kSourcePrompt, "ABC", FileNameChars, 40, kDelete + kEnter, "ABC", 4,
     kSourcePrompt + "ABC", "", 0},
    {"OtherExtendedKeysRingAndChangeNothing", kSourcePrompt, "AB", FileNameChars, 40,
     kUp + kDown + kPageUp + kPageDown + kInsert + FunctionKey(2) + FunctionKey(3) + FunctionKey(4) + FunctionKey(5) +
         FunctionKey(6) + FunctionKey(7) + FunctionKey(8) + FunctionKey(9) + FunctionKey(10) + kEnter,
     "AB", 3, kSourcePrompt + "AB", "", 14},
    {"ExtendedKeyNeverEndsTheInput", kSourcePrompt, "AB", FileNameChars, 40,
     Extended(static_cast<ScanCode>(13)) + Extended(static_cast<ScanCode>(27)) + kEnter, "AB", 3, kSourcePrompt + "AB",
     "", 2},
    // The default and the field's size.
    {"DefaultLosesItsBlank", kSourcePrompt, "MY FILE.TXT", FileNameChars, 40, kEnter, "MYFILE.TXT", 11,
     kSourcePrompt + "MYFILE.TXT", "", 0},
    {"DefaultCutToMaxLengthAllowedCharacters", kSourcePrompt, "A B*CDE", FileNameChars, 3, kEnter, "ABC", 3,
     kSourcePrompt + "ABC", "", 1},
    {"SaveQuestionRingsWhenShown", kSavePrompt, "N", YesNoChars, 1, kEnter, "N", 1, kSavePrompt + "N", "", 1},
    {"SaveQuestionJReplacesN", kSavePrompt, "N", YesNoChars, 1, "J" + kEnter, "J", 1, kSavePrompt + "J", "", 2},
    {"ExamplesQuestionJLandsBehindN", kExamplesPrompt, "N", YesNoChars, 2, "J" + kEnter, "NJ", 2,
     kExamplesPrompt + "NJ", "", 1},
    {"ExamplesQuestionJAloneAfterBackspace", kExamplesPrompt, "N", YesNoChars, 2, kBackspace + "J" + kEnter, "J", 2,
     kExamplesPrompt + "J", "", 0},
    {"LastCellTakesEachNewCharacter", kExamplesPrompt, "N", YesNoChars, 2, "J" + std::string("n") + kEnter, "Nn", 2,
     kExamplesPrompt + "Nn", "", 2},
    {"BackspaceAfterThePullBack", kExamplesPrompt, "NJ", YesNoChars, 2, kBackspace + kEnter, "J", 1,
     kExamplesPrompt + "J", "", 1},
    {"HomeInAFullFieldThenACharacterRings", kExamplesPrompt, "NJ", YesNoChars, 2, kHome + "J" + kEnter, "NJ", 1,
     kExamplesPrompt + "NJ", "", 2},
    {"RightBeyondAFullFieldIsPulledBack", kExamplesPrompt, "NJ", YesNoChars, 2, kHome + kRight + kRight + kEnter, "NJ",
     2, kExamplesPrompt + "NJ", "", 2},
    {"EndInAFullFieldIsPulledBack", kExamplesPrompt, "NJ", YesNoChars, 2, kHome + kEnd + kEnter, "NJ", 2,
     kExamplesPrompt + "NJ", "", 2},
    // A 40-character default at column 48 runs past the 31-cell field and
    // wraps onto the next row; only the field's row is redrawn.
    {"LongDefaultIsKeptWhole", kRetryPrompt, kForty, FileNameChars, 40, kEnter, kForty, 31,
     kRetryPrompt + kForty.substr(0, 33), kForty.substr(33), 1},
    {"LongDefaultIsCutByTheLastCell", kRetryPrompt, kForty, FileNameChars, 40, "X" + kEnter, kForty.substr(0, 30) + "X",
     31, kRetryPrompt + kForty.substr(0, 30) + "X", kForty.substr(33), 2},
    {"RedrawClearsOldTextBehindThePrompt", kSourcePrompt, "", FileNameChars, 40, "A" + kEnter, "A", 2,
     kSourcePrompt + "A", "", 0, kSourcePrompt + "OLDNAME.TXT"},
};

class LineEditorTest : public testing::TestWithParam<EditCase> {};

TEST_P(LineEditorTest, EditsTheField) {
  const EditCase& edit = GetParam();
  MemoryConsole screen;
  UseConsole(screen);
  screen.PlaceCursor(1, kPromptRow);
  // The old text goes down first and the prompt over it. As the old row is longer, its end stays
  // visible behind the prompt until the editor redraws the field.
  screen.Write(edit.OldRow);
  screen.PlaceCursor(1, kPromptRow);
  screen.Write(edit.Prompt);
  screen.Script(edit.Keys);

  // The text is taken before the screen is examined, because the cursor and bell checks below need
  // the finished call.
  EXPECT_EQ(LineEditor(edit.Default, edit.Allowed, static_cast<std::int16_t>(edit.MaxLength)), edit.Text);

  // Columns count from 1: the source prompt has 22 characters, so its field starts in column 23.
  // With ALT.TXT in it the cursor is in column 30, and 30 - 23 + 1 gives cell 8.
  const int fieldColumn = static_cast<int>(edit.Prompt.size()) + 1;
  EXPECT_EQ(screen.CursorAtLastKey().Column - fieldColumn + 1, edit.Cell);
  EXPECT_EQ(screen.CursorAtLastKey().Row, kPromptRow);
  EXPECT_EQ(screen.RowText(kPromptRow), edit.FieldRow);
  // Empty except where a long default has wrapped: of 40 characters, 33 fit from column 48 to 80
  // and seven go below.
  EXPECT_EQ(screen.RowText(kPromptRow + 1), edit.RowBelow);
  EXPECT_EQ(screen.Bells(), edit.Bells);
  EXPECT_EQ(screen.CursorColumn(), 1);
  EXPECT_EQ(screen.CursorRow(), kPromptRow + 1);
}

// The case names become test names, so they must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Keys, LineEditorTest, testing::ValuesIn(kEditCases),
                         [](const testing::TestParamInfo<EditCase>& info) { return info.param.Name; });

TEST(LineEditorTypeAheadTest, KeysTypedBeforeThePromptAreDropped) {
  MemoryConsole screen;
  UseConsole(screen);
  screen.Write(kSourcePrompt);
  // If these keys were not dropped, the editor would return XY. The Up key would also ring, which
  // the check for zero bells would catch.
  screen.TypeAhead("XY" + kUp + kEnter);
  screen.Script("A" + kEnter);
  EXPECT_EQ(LineEditor("", FileNameChars, 40), "A");
  EXPECT_EQ(screen.Bells(), 0);
}

// FieldColumn and FieldRow say where the field is expected to begin, which is not always right
// behind the prompt.
struct EdgeCase {
  int PromptLength;  // the prompt is that many question marks
  std::string Keys;
  std::string Text;
  int FieldColumn;
  int FieldRow;
  std::string FieldText;  // what the field's cells show behind the prompt, or on the next row
  int Bells;
};

void PrintTo(const EdgeCase& value, std::ostream* out) { *out << "prompt of " << value.PromptLength; }

// A field of at least one cell still fits up to column 78; from column 79 on
// it begins at the start of the next line.
class LineEditorAtTheRightEdgeTest : public testing::TestWithParam<EdgeCase> {};

TEST_P(LineEditorAtTheRightEdgeTest, LeavesRoomToAnswer) {
  const EdgeCase& edge = GetParam();
  MemoryConsole screen;
  UseConsole(screen);
  screen.PlaceCursor(1, kPromptRow);
  const std::string prompt(static_cast<std::size_t>(edge.PromptLength), '?');
  screen.Write(prompt);
  screen.Script(edge.Keys);

  EXPECT_EQ(LineEditor("N", YesNoChars, 2), edge.Text);

  // The cursor ends on the last character, not behind it, because the text fills the field in
  // these cases. NJ from column 1 leaves it in column 2.
  EXPECT_EQ(screen.CursorAtLastKey().Column, edge.FieldColumn + static_cast<int>(edge.Text.size()) - 1);
  EXPECT_EQ(screen.CursorAtLastKey().Row, edge.FieldRow);
  EXPECT_EQ(screen.Bells(), edge.Bells);
  const bool onPromptRow = edge.FieldRow == kPromptRow;
  // The field's text is expected on one of the two rows only, so a character drawn in the wrong
  // place fails one of these checks.
  EXPECT_EQ(screen.RowText(kPromptRow), prompt + (onPromptRow ? edge.FieldText : ""));
  EXPECT_EQ(screen.RowText(kPromptRow + 1), onPromptRow ? "" : edge.FieldText);
  EXPECT_EQ(screen.CursorColumn(), 1);
  // Enter moves to the row below the field. When the field has already moved down, that is two
  // rows below the prompt.
  EXPECT_EQ(screen.CursorRow(), edge.FieldRow + 1);
}

// Behind 77 characters one cell is left, in column 78, and the default N fills it and rings.
// Behind 78 or 79 the field moves to the next row and has both cells again, so it takes the J as
// well and rings once.
INSTANTIATE_TEST_SUITE_P(Columns, LineEditorAtTheRightEdgeTest,
                         testing::Values(EdgeCase{77, kEnter, "N", 78, kPromptRow, "N", 1},
                                         EdgeCase{78, "J" + kEnter, "NJ", 1, kPromptRow + 1, "NJ", 1},
                                         EdgeCase{79, "J" + kEnter, "NJ", 1, kPromptRow + 1, "NJ", 1}));

// There is no row below the last one, so the move to the next line scrolls the screen: the prompt
// ends up one row higher and the cursor stays on the bottom row.
TEST(LineEditorBottomRowTest, ReturnScrollsTheFieldUp) {
  MemoryConsole screen;
  UseConsole(screen);
  screen.PlaceCursor(1, MemoryConsole::kRows);
  screen.Write(kSourcePrompt);
  screen.Script(kEnter);
  EXPECT_EQ(LineEditor("ALT.TXT", FileNameChars, 40), "ALT.TXT");
  EXPECT_EQ(screen.RowText(MemoryConsole::kRows - 1), kSourcePrompt + "ALT.TXT");
  EXPECT_EQ(screen.RowText(MemoryConsole::kRows), "");
  EXPECT_EQ(screen.CursorColumn(), 1);
  EXPECT_EQ(screen.CursorRow(), MemoryConsole::kRows);
}

// Escape ends the program, so each case runs in a child process whose
// screen is written to standard error at exit for the parent to match.
MemoryConsole& EscapeScreen() {
  // Static, because the exit handler reads it after the test's own variables are out of reach. It
  // is first used before that handler is registered, so it is destroyed only after the handler has
  // run.
  static MemoryConsole screen;
  return screen;
}

void WriteEscapeScreen() {
  const MemoryConsole& screen = EscapeScreen();
  for (int row = 1; row <= MemoryConsole::kRows; ++row) {
    // Empty rows are left out, and the row number in front of the text still shows where it stood.
    if (!screen.RowText(row).empty()) std::fprintf(stderr, "%d|%s\n", row, screen.RowText(row).c_str());
  }
  std::fprintf(stderr, "cursor %d,%d\n", screen.CursorColumn(), screen.CursorRow());
}

// The expected screens contain bars and dots. Unquoted, the bar in "3|" would split the pattern
// into alternatives, and a match of one of them would be enough.
std::string QuoteForRegex(const std::string& text) {
  std::string quoted;
  for (char c : text) {
    if (std::string_view(".[]{}()\\*+?|^$").find(c) != std::string_view::npos) quoted.push_back('\\');
    quoted.push_back(c);
  }
  return quoted;
}

struct EscapeCase {
  const char* Name;
  int PromptRow;
  std::string Default;
  std::string Keys;
  // Looked for as one run of text in the child's error output, so an unexpected row between these
  // would make the match fail.
  std::string ScreenAtExit;  // the rows from the field's on, then the cursor
};

void PrintTo(const EscapeCase& value, std::ostream* out) { *out << value.Name; }

// On the bottom row the screen scrolls twice, once to reach a line for the message and once behind
// it. The field therefore moves from row 25 to 23, the message stands in row 24 and the cursor in
// row 25. In the case of the long default, the message must replace the seven wrapped characters
// in row 4.
const EscapeCase kEscapeCases[] = {
    {"InAField", kPromptRow, "ALT.TXT", "X" + kEscape,
     "3|" + kRetryPrompt + "ALT.TXTX\n4|Programm abgebrochen!!!\ncursor 1,5\n"},
    {"AfterEditing", kPromptRow, "ALT.TXT", kHome + kDelete + kEscape,
     "3|" + kRetryPrompt + "LT.TXT\n4|Programm abgebrochen!!!\ncursor 1,5\n"},
    {"OverTheWrappedRestOfALongDefault", kPromptRow, kForty, kEscape,
     "3|" + kRetryPrompt + kForty.substr(0, 33) + "\n4|Programm abgebrochen!!!\ncursor 1,5\n"},
    {"OnTheBottomRow", MemoryConsole::kRows, "ALT.TXT", kEscape,
     "23|" + kRetryPrompt + "ALT.TXT\n24|Programm abgebrochen!!!\ncursor 1,25\n"},
};

// GoogleTest runs suites whose names end in DeathTest before the others.
class LineEditorEscapeDeathTest : public testing::TestWithParam<EscapeCase> {};

TEST_P(LineEditorEscapeDeathTest, EndsTheProgramWithExitCodeZero) {
  const EscapeCase& escape = GetParam();
  // The block runs in the child only, so setting exitExpected there leaves the parent's guard in
  // force. Exit handlers run in reverse order of registration: the screen is written first, then
  // the guard looks at the flag. Should the editor return instead of ending the program, the check
  // fails.
  EXPECT_EXIT(
      {
        exitExpected = true;
        MemoryConsole& screen = EscapeScreen();
        UseConsole(screen);
        std::atexit(WriteEscapeScreen);
        screen.PlaceCursor(1, escape.PromptRow);
        screen.Write(kRetryPrompt);
        screen.Script(escape.Keys);
        LineEditor(escape.Default, FileNameChars, 40);
      },
      testing::ExitedWithCode(0), QuoteForRegex(escape.ScreenAtExit));
}

INSTANTIATE_TEST_SUITE_P(Escape, LineEditorEscapeDeathTest, testing::ValuesIn(kEscapeCases),
                         [](const testing::TestParamInfo<EscapeCase>& info) { return info.param.Name; });

}  // namespace
