// LineEditor on an arbitrary key stream, with any allowed set, length and
// default, in a field that begins anywhere on the in-memory screen. Whenever
// it waits for a key the cursor stands in the field, on the row of the
// prompt (which a long text on the bottom row may scroll up, never down);
// the text it returns is not empty, holds only allowed characters and at
// most MaxLength of them; and the cursor ends at the start of the line below
// the field. Escape, which ends the program, is kept out of the stream.
#include <algorithm>
#include <string>
#include <string_view>
#include <utility>

#include "active_console.hpp"
#include "char_sets.hpp"
#include "fuzz_check.hpp"
#include "fuzz_input.hpp"
#include "line_editor.hpp"
#include "memory_console.hpp"

namespace {

constexpr char kEscape = 27;
constexpr char kEnter = 13;
constexpr char kBackspace = 8;
constexpr int kLastFieldColumn = 78;

struct Field {
  int Column, Row, Width;
};

// The in-memory console, watched at every key the editor reads.
class WatchedConsole final : public Console {
 public:
  WatchedConsole(MemoryConsole& screen, Field field, std::string prompt)
      : screen_(screen), field_(field), prompt_(std::move(prompt)) {}

  void ClearScreen() override { screen_.ClearScreen(); }
  void PlaceCursor(int column, int row) override { screen_.PlaceCursor(column, row); }
  int CursorColumn() const override { return screen_.CursorColumn(); }
  int CursorRow() const override { return screen_.CursorRow(); }
  void ClearToLineEnd() override { screen_.ClearToLineEnd(); }
  bool KeyWaiting() override { return screen_.KeyWaiting(); }
  void Write(std::string_view text) override { screen_.Write(text); }

  // The row of the field when the last key was read.
  int FieldRow() const { return field_.Row; }

  char ReadKey() override {
    FUZZ_CHECK(screen_.CursorRow() <= field_.Row);
    field_.Row = screen_.CursorRow();
    FUZZ_CHECK(screen_.CursorColumn() >= field_.Column && screen_.CursorColumn() < field_.Column + field_.Width);
    FUZZ_CHECK(screen_.RowText(field_.Row).substr(0, prompt_.size()) == prompt_);
    for (;;) {
      const char key = screen_.ReadKey();
      const bool firstCode = !scanCodeNext_;
      scanCodeNext_ = firstCode && key == 0;
      if (!(firstCode && key == kEscape)) return key;
    }
  }

 private:
  MemoryConsole& screen_;
  Field field_;
  std::string prompt_;
  bool scanCodeNext_ = false;
};

CharSet AllowedSet(FuzzInput& input) {
  switch (input.Byte() % 5) {
    case 0: return YesNoChars;
    case 1: return FileNameChars;
    case 2: return StartFieldChars;
    case 3: return CallsignChars;
    default: {
      // Any set of printable codes: the console takes codes below 32 as
      // controls (CR, LF, the bell), which no field shows as text.
      CharSet set;
      for (int code = 32; code < 256; code += 8) {
        const std::uint8_t bits = input.Byte();
        for (int bit = 0; bit < 8; ++bit)
          if (bits & (1 << bit)) set.set(static_cast<std::size_t>(code + bit));
      }
      return set;
    }
  }
}

// An allowed character that can be typed: Backspace and Escape are keys
// before they are characters, and 0 begins an extended key.
int TypableMember(const CharSet& allowed) {
  for (int code = 1; code < 256; ++code)
    if (allowed[static_cast<std::size_t>(code)] && code != kBackspace && code != kEscape) return code;
  return -1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput input(data, size);
  const CharSet allowed = AllowedSet(input);
  const auto maxLength = static_cast<std::int16_t>(1 + input.Byte());
  const int promptColumn = 1 + input.Byte() % kScreenColumns;
  const int promptRow = 1 + input.Byte() % MemoryConsole::kRows;
  const std::string suggested = input.Take(input.Byte());
  const std::string keys = input.Rest();
  const int typable = TypableMember(allowed);
  if (typable < 0) return 0;  // no key could ever give the field a text

  // A prompt that fits before column 79 is followed by the field; a longer
  // one pushes the field to the start of the next line.
  const bool fieldBehindPrompt = promptColumn < kLastFieldColumn + 1;
  Field field;
  field.Column = fieldBehindPrompt ? promptColumn : 1;
  field.Row = fieldBehindPrompt ? promptRow : std::min(promptRow + 1, MemoryConsole::kRows);
  field.Width = std::min<int>(maxLength, kLastFieldColumn + 1 - field.Column);

  MemoryConsole screen;
  screen.PlaceCursor(1, promptRow);
  const std::string prompt(static_cast<std::size_t>(promptColumn - 1), '>');
  screen.Write(prompt);
  // Whatever the keys left, a typable character and Enter end the call.
  screen.Script(keys + std::string{kEnter, static_cast<char>(typable), kEnter});
  WatchedConsole console(screen, field, fieldBehindPrompt ? prompt : "");
  UseConsole(console);

  const std::string text = LineEditor(suggested, allowed, maxLength);
  FUZZ_CHECK(!text.empty());
  FUZZ_CHECK(text.size() <= static_cast<std::size_t>(maxLength));
  FUZZ_CHECK(std::all_of(text.begin(), text.end(), [&allowed](char c) { return InSet(allowed, c); }));
  FUZZ_CHECK(screen.CursorColumn() == 1);
  FUZZ_CHECK(screen.CursorRow() == std::min(console.FieldRow() + 1, MemoryConsole::kRows));
  return 0;
}
