// A stand-in for the sorter's dialogue, for the tests of the console and
// the line editor: it tells where the console found the cursor, then asks
// four prompts round after round, each answer on the line below, until
// Escape or the end of the input ends it.
#include <string>

#include "active_console.hpp"
#include "char_sets.hpp"
#include "line_editor.hpp"

namespace {

void Ask(const std::string& prompt, const std::string& suggested, const CharSet& allowed, int maxLength) {
  Console& console = ActiveConsole();
  console.Write(prompt);
  const std::string answer = LineEditor(suggested, allowed, static_cast<std::int16_t>(maxLength));
  console.WriteLine("Antwort: " + answer);
}

}  // namespace

int main() {
  Console& console = ActiveConsole();
  console.LearnCursorPosition();
  console.WriteLine("Start bei Spalte " + std::to_string(console.CursorColumn()) + ", Zeile " +
                    std::to_string(console.CursorRow()));
  for (;;) {
    Ask("Willst Du Beispiele (J/N) ? ", "N", YesNoChars, 2);
    Ask("QuellDateiName      : ", "ALT.TXT", FileNameChars, 40);
    Ask("Startzeile/Suchwort : ", "0", StartFieldChars, 40);
    Ask("Bitte neuen Namen eingeben oder ESC druecken : ", "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.TXT", FileNameChars,
        40);
  }
}
