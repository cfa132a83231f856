#include "sorter_run.hpp"

#include <charconv>
#include <cstdint>

#include "body_lines.hpp"
#include "bounded_string.hpp"
#include "char_sets.hpp"
#include "command_line.hpp"
#include "active_console.hpp"
#include "dialogue.hpp"
#include "line_editor.hpp"
#include "line_list.hpp"
#include "program_exit.hpp"
#include "save_target.hpp"
#include "sorter_texts.hpp"
#include "text_file.hpp"
#include "text_lines.hpp"
#include "whole_number.hpp"

namespace {

struct SourceReading {
  TextReader file;
  std::int32_t LinesRead = 0;
  std::string line;
};

[[noreturn]] void StopWith(SourceReading& source, const std::string& message) {
  CloseText(source.file);
  ActiveConsole().WriteLine(message);
  EndProgram(0);
}

void StopAtLongLine(SourceReading& source) {
  StopWith(source, "Zeile " + FormatNumber(source.LinesRead + 1) + " ist laenger als 255 Zeichen!");
}

// Counts lines read and shows the running count over the previous one.
void CountLines(SourceReading& source, std::int32_t lines = 1) {
  source.LinesRead += lines;
  char count[16];
  char* end = std::to_chars(count, count + sizeof count - 1, source.LinesRead).ptr;
  *end++ = '\r';
  ActiveConsole().WriteCount(std::string_view(count, static_cast<std::size_t>(end - count)));
}

// Reads the next line and counts it. A line too long to keep whole ends the
// run before anything is written.
void ReadCountedLine(SourceReading& source) {
  if (ReadTextLine(source.file, source.line) > kLineCapacity) StopAtLongLine(source);
  CountLines(source);
}

// Stores the header lines as read; true when the header is complete.
bool ReadHeader(const SorterSettings& settings, SourceReading& source, LineList& lines) {
  switch (settings.SortMode) {
    case SorterMode::WholeFile:
      return true;
    case SorterMode::FromLine:
      while (source.LinesRead < settings.StartLine && !AtEndOfText(source.file)) {
        ReadCountedLine(source);
        AppendLine(lines, source.line);
      }
      return !AtEndOfText(source.file);
    case SorterMode::AfterWord:
      while (!AtEndOfText(source.file)) {
        ReadCountedLine(source);
        AppendLine(lines, source.line);
        if (Search(settings.SearchWord, source.line) > 0) return true;
      }
      return false;
  }
  return false;
}

// Reads the rest of the file as body lines, prepared side by side, then
// places them in input order up to the first fault, if any. The count goes
// on a block of lines at a time: each count covers the ones before it.
void ReadBody(SourceReading& source, LineList& lines) {
  lines.bodyText = ReadRestOfText(lines.plan, source.file);
  PreparedBody body = PrepareBody(lines.plan, lines.bodyText);
  std::size_t total = 0;
  for (const std::vector<std::string_view>& block : body.blocks) total += block.size();
  lines.body.reserve(total);
  for (std::vector<std::string_view>& block : body.blocks) {
    for (std::string_view line : block) AddStoredLine(lines, line);
    if (!block.empty()) CountLines(source, static_cast<std::int32_t>(block.size()));
    block = {};
  }
  if (body.fault.kind == BodyFault::None) return;
  if (body.fault.kind == BodyFault::LineTooLong) StopAtLongLine(source);
  CountLines(source);
  const std::string lineNumber = FormatNumber(source.LinesRead);
  if (body.fault.kind == BodyFault::MissingClosingBracket)
    StopWith(source, "Fehlende Klammer-Zu in Zeile " + lineNumber + "!");
  StopWith(source, "Zu langes Rufzeichen \"" + body.fault.token + "\" in Zeile " + lineNumber + "!");
}

// The input ended inside the header, so nothing was sorted: a copy into
// another file is made only on request.
void SaveUnchangedInput(SorterSettings& settings, LineList& lines) {
  if (settings.TargetName == settings.SourceName) return;
  Console& console = ActiveConsole();
  console.WriteLine("Keine Veraenderung vorgenommen!");
  console.Write("Datei trotzdem abspeichern? ");
  const std::string answer = LineEditor("N", YesNoChars, 1);
  if (answer != "n" && answer != "N") SaveTarget(settings, lines);
}

}  // namespace

int RunSorter(const std::vector<std::string>& arguments) {
  SorterSettings settings;
  SourceReading source;
  if (arguments.empty()) {
    AskSettings(settings, source.file);
  } else {
    ActiveConsole().WriteLine(kBanner);
    ParseCommandLine(arguments, settings, source.file);
  }

  LineList lines;
  CreateLineList(lines);
  lines.plan = MachineWorkPlan();
  if (!ReadHeader(settings, source, lines)) {
    CloseText(source.file);
    SaveUnchangedInput(settings, lines);
    return 0;
  }
  ReadBody(source, lines);
  CloseText(source.file);
  SaveTarget(settings, lines);
  return 0;
}
