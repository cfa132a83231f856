#include "save_target.hpp"

#include "char_sets.hpp"
#include "active_console.hpp"
#include "file_replacement.hpp"
#include "line_editor.hpp"

namespace {
constexpr int kNameFieldLength = 40;
}

void SaveTarget(SorterSettings& settings, LineList& lines) {
  FileReplacement target;
  while (BeginReplacement(target, settings.TargetName) != 0) {
    Console& console = ActiveConsole();
    console.WriteLine("Kann ZielDatei \"" + settings.TargetName + "\" nicht oeffnen!");
    console.Write("Bitte neuen Namen eingeben oder ESC druecken : ");
    settings.TargetName = LineEditor(settings.TargetName, FileNameChars, kNameFieldLength);
  }
  WalkLines(lines, [&target](std::string_view line) { WriteTextLine(target.writer, line); });
  CommitReplacement(target);
}
