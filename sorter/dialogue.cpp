/*
 * Asks for the settings field by field, repeating the source prompt until a file opens, and turns
 * the last answer into a sort mode.
 */
#include "dialogue.hpp"

#include "active_console.hpp"
#include "bounded_string.hpp"
#include "char_sets.hpp"
#include "line_editor.hpp"
#include "sorter_texts.hpp"
#include "whole_number.hpp"

namespace {

constexpr int kFieldLength = 40;
constexpr int kSourceRow = 3;

}  // namespace

void ApplyStartAnswer(const std::string& answer, SorterSettings& settings) {
  const auto number = ConvertWholeNumber(answer);
  settings.StartLine = number.value_or(0);
  settings.SearchWord = IsQuoted(answer) ? Unquoted(answer) : answer;
  // Unlike on the command line, quotes are optional: link and "link" both search for the word
  // link, while 12 skips 12 lines.
  settings.SortMode = number ? SorterMode::FromLine : SorterMode::AfterWord;
}

void AskSettings(SorterSettings& settings, TextReader& source) {
  Console& console = ActiveConsole();
  console.ClearScreen();
  console.WriteLine(kBanner);
  do {
    // A name that does not open brings the same prompt back, its field empty.
    console.PlaceCursor(1, kSourceRow);
    console.Write("QuellDateiName      : ");
    settings.SourceName = Bounded(LineEditor("", FileNameChars, kFieldLength), kSettingCapacity);
  } while (!OpenTextForReading(source, settings.SourceName));
  console.Write("ZielDateiName       : ");
  // The source's name is offered as the answer, so leaving it unchanged sorts the file onto
  // itself.
  settings.TargetName = LineEditor(settings.SourceName, FileNameChars, kFieldLength);
  console.Write("Startzeile/Suchwort : ");
  ApplyStartAnswer(LineEditor("0", StartFieldChars, kFieldLength), settings);
}
