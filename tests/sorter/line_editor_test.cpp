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
const std::string kRetryPrompt = "Bitte neuen Namen eingeben oder ESC druecken : ";
const std::string kForty = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.TXT";

constexpr int kPromptRow = 3;

// Escape ends the program with exit code 0, which ctest would count as a
// pass. An exit in the middle of a test that does not expect one fails.
bool exitExpected = false;

void FailUnexpectedExit() {
  if (exitExpected || testing::UnitTest::GetInstance()->current_test_info() == nullptr) return;
  std::fputs("The program ended in the middle of a test.\n", stderr);
  std::_Exit(1);
}

[[maybe_unused]] const bool unexpectedExitFails = std::atexit(FailUnexpectedExit) == 0;

struct EditCase {
  const char* name;
  std::string prompt;
  std::string Default;
  CharSet Allowed;
  int MaxLength;
  std::string keys;
  std::string text;      // what the editor returns
  int cell;              // the field cell the cursor stood on when Enter was read
  std::string fieldRow;  // the prompt's row afterwards
  std::string rowBelow;
  int bells;
  std::string oldRow = "";  // what stood on the prompt's row before
};

void PrintTo(const EditCase& value, std::ostream* out) { *out << value.name; }

const EditCase kEditCases[] = {
    // The key table.
    {"EnterKeepsTheDefault", kSourcePrompt, "ALT.TXT", FileNameChars, 40, Enter, "ALT.TXT", 8,
     kSourcePrompt + "ALT.TXT", "", 0},
    {"BackspaceRemovesInFrontOfTheCursor", kSourcePrompt, "ALT.TXT", FileNameChars, 40, Backspace + Backspace + Enter,
     "ALT.T", 6, kSourcePrompt + "ALT.T", "", 0},
    {"BackspaceInsideTheText", kSourcePrompt, "ABC", FileNameChars, 40, Left + Backspace + Enter, "AC", 2,
     kSourcePrompt + "AC", "", 0},
    {"BackspaceInCellOneDoesNothing", kSourcePrompt, "AB", FileNameChars, 40, Home + Backspace + Enter, "AB", 1,
     kSourcePrompt + "AB", "", 0},
    {"CharacterIsInsertedAtTheCursor", kSourcePrompt, "AC", FileNameChars, 40, Left + "B" + Enter, "ABC", 3,
     kSourcePrompt + "ABC", "", 0},
    {"KeysOutsideTheSetAreIgnoredSilently", kSourcePrompt, "", FileNameChars, 40,
     " *?\x84"
     "a" +
         Enter,
     "a", 2, kSourcePrompt + "a", "", 0},
    {"EnterOnAnEmptyFieldDoesNothing", kSourcePrompt, "", FileNameChars, 40, Enter + Enter + "X" + Enter, "X", 2,
     kSourcePrompt + "X", "", 0},
    // The extended keys.
    {"F1DoesNothing", kSourcePrompt, "ABC", FileNameChars, 40, FunctionKey(1) + Enter, "ABC", 4, kSourcePrompt + "ABC",
     "", 0},
    {"HomeGoesToTheFirstCell", kSourcePrompt, "BC", FileNameChars, 40, Home + "A" + Enter, "ABC", 2,
     kSourcePrompt + "ABC", "", 0},
    {"LeftInCellOneDoesNothing", kSourcePrompt, "AB", FileNameChars, 40, Home + Left + Enter, "AB", 1,
     kSourcePrompt + "AB", "", 0},
    {"RightStopsBehindTheText", kSourcePrompt, "AB", FileNameChars, 40, Home + Right + Right + Right + Enter, "AB", 3,
     kSourcePrompt + "AB", "", 0},
    {"EndGoesBehindTheText", kSourcePrompt, "ABC", FileNameChars, 40, Home + End + "D" + Enter, "ABCD", 5,
     kSourcePrompt + "ABCD", "", 0},
    {"DeleteRemovesAtTheCursor", kSourcePrompt, "ABC", FileNameChars, 40, Home + Delete + Enter, "BC", 1,
     kSourcePrompt + "BC", "", 0},
    {"DeleteBehindTheTextDoesNothing", kSourcePrompt, "ABC", FileNameChars, 40, Delete + Enter, "ABC", 4,
     kSourcePrompt + "ABC", "", 0},
    {"OtherExtendedKeysRingAndChangeNothing", kSourcePrompt, "AB", FileNameChars, 40,
     Up + Down + PageUp + PageDown + Insert + FunctionKey(2) + FunctionKey(3) + FunctionKey(4) + FunctionKey(5) +
         FunctionKey(6) + FunctionKey(7) + FunctionKey(8) + FunctionKey(9) + FunctionKey(10) + Enter,
     "AB", 3, kSourcePrompt + "AB", "", 14},
    {"ExtendedKeyNeverEndsTheInput", kSourcePrompt, "AB", FileNameChars, 40, Extended(13) + Extended(27) + Enter, "AB",
     3, kSourcePrompt + "AB", "", 2},
    // The default and the field's size.
    {"DefaultLosesItsBlank", kSourcePrompt, "MY FILE.TXT", FileNameChars, 40, Enter, "MYFILE.TXT", 11,
     kSourcePrompt + "MYFILE.TXT", "", 0},
    {"DefaultCutToMaxLengthAllowedCharacters", kSourcePrompt, "A B*CDE", FileNameChars, 3, Enter, "ABC", 3,
     kSourcePrompt + "ABC", "", 1},
    {"SaveQuestionRingsWhenShown", kSavePrompt, "N", YesNoChars, 1, Enter, "N", 1, kSavePrompt + "N", "", 1},
    {"SaveQuestionJReplacesN", kSavePrompt, "N", YesNoChars, 1, "J" + Enter, "J", 1, kSavePrompt + "J", "", 2},
    {"ExamplesQuestionJLandsBehindN", kExamplesPrompt, "N", YesNoChars, 2, "J" + Enter, "NJ", 2, kExamplesPrompt + "NJ",
     "", 1},
    {"ExamplesQuestionJAloneAfterBackspace", kExamplesPrompt, "N", YesNoChars, 2, Backspace + "J" + Enter, "J", 2,
     kExamplesPrompt + "J", "", 0},
    {"LastCellTakesEachNewCharacter", kExamplesPrompt, "N", YesNoChars, 2, "J" + std::string("n") + Enter, "Nn", 2,
     kExamplesPrompt + "Nn", "", 2},
    {"BackspaceAfterThePullBack", kExamplesPrompt, "NJ", YesNoChars, 2, Backspace + Enter, "J", 1,
     kExamplesPrompt + "J", "", 1},
    {"HomeInAFullFieldThenACharacterRings", kExamplesPrompt, "NJ", YesNoChars, 2, Home + "J" + Enter, "NJ", 1,
     kExamplesPrompt + "NJ", "", 2},
    {"RightBeyondAFullFieldIsPulledBack", kExamplesPrompt, "NJ", YesNoChars, 2, Home + Right + Right + Enter, "NJ", 2,
     kExamplesPrompt + "NJ", "", 2},
    {"EndInAFullFieldIsPulledBack", kExamplesPrompt, "NJ", YesNoChars, 2, Home + End + Enter, "NJ", 2,
     kExamplesPrompt + "NJ", "", 2},
    // A 40-character default at column 48 runs past the 31-cell field and
    // wraps onto the next row; only the field's row is redrawn.
    {"LongDefaultIsKeptWhole", kRetryPrompt, kForty, FileNameChars, 40, Enter, kForty, 31,
     kRetryPrompt + kForty.substr(0, 33), kForty.substr(33), 1},
    {"LongDefaultIsCutByTheLastCell", kRetryPrompt, kForty, FileNameChars, 40, "X" + Enter, kForty.substr(0, 30) + "X",
     31, kRetryPrompt + kForty.substr(0, 30) + "X", kForty.substr(33), 2},
    {"RedrawClearsOldTextBehindThePrompt", kSourcePrompt, "", FileNameChars, 40, "A" + Enter, "A", 2,
     kSourcePrompt + "A", "", 0, kSourcePrompt + "OLDNAME.TXT"},
};

class LineEditorTest : public testing::TestWithParam<EditCase> {};

TEST_P(LineEditorTest, EditsTheField) {
  const EditCase& edit = GetParam();
  MemoryConsole screen;
  UseConsole(screen);
  screen.PlaceCursor(1, kPromptRow);
  screen.Write(edit.oldRow);
  screen.PlaceCursor(1, kPromptRow);
  screen.Write(edit.prompt);
  screen.Script(edit.keys);

  EXPECT_EQ(LineEditor(edit.Default, edit.Allowed, static_cast<std::int16_t>(edit.MaxLength)), edit.text);

  const int fieldColumn = static_cast<int>(edit.prompt.size()) + 1;
  EXPECT_EQ(screen.CursorAtLastKey().Column - fieldColumn + 1, edit.cell);
  EXPECT_EQ(screen.CursorAtLastKey().Row, kPromptRow);
  EXPECT_EQ(screen.RowText(kPromptRow), edit.fieldRow);
  EXPECT_EQ(screen.RowText(kPromptRow + 1), edit.rowBelow);
  EXPECT_EQ(screen.Bells(), edit.bells);
  EXPECT_EQ(screen.CursorColumn(), 1);
  EXPECT_EQ(screen.CursorRow(), kPromptRow + 1);
}

INSTANTIATE_TEST_SUITE_P(Keys, LineEditorTest, testing::ValuesIn(kEditCases),
                         [](const testing::TestParamInfo<EditCase>& info) { return info.param.name; });

TEST(LineEditorTypeAheadTest, KeysTypedBeforeThePromptAreDropped) {
  MemoryConsole screen;
  UseConsole(screen);
  screen.Write(kSourcePrompt);
  screen.TypeAhead("XY" + Up + Enter);
  screen.Script("A" + Enter);
  EXPECT_EQ(LineEditor("", FileNameChars, 40), "A");
  EXPECT_EQ(screen.Bells(), 0);
}

struct EdgeCase {
  int promptLength;  // the prompt is that many question marks
  std::string keys;
  std::string text;
  int fieldColumn;
  int fieldRow;
  std::string fieldText;  // what the field's cells show behind the prompt, or on the next row
  int bells;
};

void PrintTo(const EdgeCase& value, std::ostream* out) { *out << "prompt of " << value.promptLength; }

// A field of at least one cell still fits up to column 78; from column 79 on
// it begins at the start of the next line.
class LineEditorAtTheRightEdgeTest : public testing::TestWithParam<EdgeCase> {};

TEST_P(LineEditorAtTheRightEdgeTest, LeavesRoomToAnswer) {
  const EdgeCase& edge = GetParam();
  MemoryConsole screen;
  UseConsole(screen);
  screen.PlaceCursor(1, kPromptRow);
  const std::string prompt(static_cast<std::size_t>(edge.promptLength), '?');
  screen.Write(prompt);
  screen.Script(edge.keys);

  EXPECT_EQ(LineEditor("N", YesNoChars, 2), edge.text);

  EXPECT_EQ(screen.CursorAtLastKey().Column, edge.fieldColumn + static_cast<int>(edge.text.size()) - 1);
  EXPECT_EQ(screen.CursorAtLastKey().Row, edge.fieldRow);
  EXPECT_EQ(screen.Bells(), edge.bells);
  const bool onPromptRow = edge.fieldRow == kPromptRow;
  EXPECT_EQ(screen.RowText(kPromptRow), prompt + (onPromptRow ? edge.fieldText : ""));
  EXPECT_EQ(screen.RowText(kPromptRow + 1), onPromptRow ? "" : edge.fieldText);
  EXPECT_EQ(screen.CursorColumn(), 1);
  EXPECT_EQ(screen.CursorRow(), edge.fieldRow + 1);
}

INSTANTIATE_TEST_SUITE_P(Columns, LineEditorAtTheRightEdgeTest,
                         testing::Values(EdgeCase{77, Enter, "N", 78, kPromptRow, "N", 1},
                                         EdgeCase{78, "J" + Enter, "NJ", 1, kPromptRow + 1, "NJ", 1},
                                         EdgeCase{79, "J" + Enter, "NJ", 1, kPromptRow + 1, "NJ", 1}));

TEST(LineEditorBottomRowTest, ReturnScrollsTheFieldUp) {
  MemoryConsole screen;
  UseConsole(screen);
  screen.PlaceCursor(1, MemoryConsole::kRows);
  screen.Write(kSourcePrompt);
  screen.Script(Enter);
  EXPECT_EQ(LineEditor("ALT.TXT", FileNameChars, 40), "ALT.TXT");
  EXPECT_EQ(screen.RowText(MemoryConsole::kRows - 1), kSourcePrompt + "ALT.TXT");
  EXPECT_EQ(screen.RowText(MemoryConsole::kRows), "");
  EXPECT_EQ(screen.CursorColumn(), 1);
  EXPECT_EQ(screen.CursorRow(), MemoryConsole::kRows);
}

// Escape ends the program, so each case runs in a child process whose
// screen is written to standard error at exit for the parent to match.
MemoryConsole& EscapeScreen() {
  static MemoryConsole screen;
  return screen;
}

void WriteEscapeScreen() {
  const MemoryConsole& screen = EscapeScreen();
  for (int row = 1; row <= MemoryConsole::kRows; ++row) {
    if (!screen.RowText(row).empty()) std::fprintf(stderr, "%d|%s\n", row, screen.RowText(row).c_str());
  }
  std::fprintf(stderr, "cursor %d,%d\n", screen.CursorColumn(), screen.CursorRow());
}

std::string QuoteForRegex(const std::string& text) {
  std::string quoted;
  for (char c : text) {
    if (std::string_view(".[]{}()\\*+?|^$").find(c) != std::string_view::npos) quoted.push_back('\\');
    quoted.push_back(c);
  }
  return quoted;
}

struct EscapeCase {
  const char* name;
  int promptRow;
  std::string Default;
  std::string keys;
  std::string screenAtExit;  // the rows from the field's on, then the cursor
};

void PrintTo(const EscapeCase& value, std::ostream* out) { *out << value.name; }

const EscapeCase kEscapeCases[] = {
    {"InAField", kPromptRow, "ALT.TXT", "X" + Escape,
     "3|" + kRetryPrompt + "ALT.TXTX\n4|Programm abgebrochen!!!\ncursor 1,5\n"},
    {"AfterEditing", kPromptRow, "ALT.TXT", Home + Delete + Escape,
     "3|" + kRetryPrompt + "LT.TXT\n4|Programm abgebrochen!!!\ncursor 1,5\n"},
    {"OverTheWrappedRestOfALongDefault", kPromptRow, kForty, Escape,
     "3|" + kRetryPrompt + kForty.substr(0, 33) + "\n4|Programm abgebrochen!!!\ncursor 1,5\n"},
    {"OnTheBottomRow", MemoryConsole::kRows, "ALT.TXT", Escape,
     "23|" + kRetryPrompt + "ALT.TXT\n24|Programm abgebrochen!!!\ncursor 1,25\n"},
};

class LineEditorEscapeDeathTest : public testing::TestWithParam<EscapeCase> {};

TEST_P(LineEditorEscapeDeathTest, EndsTheProgramWithExitCodeZero) {
  const EscapeCase& escape = GetParam();
  EXPECT_EXIT(
      {
        exitExpected = true;
        MemoryConsole& screen = EscapeScreen();
        UseConsole(screen);
        std::atexit(WriteEscapeScreen);
        screen.PlaceCursor(1, escape.promptRow);
        screen.Write(kRetryPrompt);
        screen.Script(escape.keys);
        LineEditor(escape.Default, FileNameChars, 40);
      },
      testing::ExitedWithCode(0), QuoteForRegex(escape.screenAtExit));
}

INSTANTIATE_TEST_SUITE_P(Escape, LineEditorEscapeDeathTest, testing::ValuesIn(kEscapeCases),
                         [](const testing::TestParamInfo<EscapeCase>& info) { return info.param.name; });

}  // namespace
