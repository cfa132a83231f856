#include "sorter_run.hpp"

#include <cerrno>

#include "active_console.hpp"
#include "char_sets.hpp"
#include "command_line.hpp"
#include "dialogue.hpp"
#include "file_lock.hpp"
#include "line_editor.hpp"
#include "line_list.hpp"
#include "program_exit.hpp"
#include "run_failure.hpp"
#include "save_target.hpp"
#include "sorter_texts.hpp"
#include "source_passes.hpp"

namespace {

[[noreturn]] void StopWith(SourceReading& source, const std::string& message) {
  CloseText(source.File);
  ActiveConsole().WriteLine(message);
  EndProgram(0);
}

// The input ended inside the header, so nothing was sorted: a copy into
// another file is made only on request.
void SaveUnchangedInput(SorterSettings& settings, LineList& lines, const FileIdentity& source) {
  // Under the same name the file would only get its own lines back, so nothing is asked.
  if (settings.TargetName == settings.SourceName) return;
  Console& console = ActiveConsole();
  console.WriteLine("Keine Veraenderung vorgenommen!");
  console.Write("Datei trotzdem abspeichern? ");
  const std::string answer = LineEditor("N", YesNoChars, 1);
  // Any answer but n or N saves; Enter on the suggested "N" does not.
  if (answer != "n" && answer != "N") SaveTarget(settings, lines, source);
}

// A lock that cannot be had ends the run as a save that fails.
void LockSource(const SorterSettings& settings, SourceReading& source, FileLock& lock) {
  if (const int error = LockFileBeingRead(source.File, settings.SourceName, lock)) {
    errno = error;
    SetRunStep("cannot lock " + settings.SourceName);
    RuntimeError(kWriteFailed);
  }
}

}  // namespace

int RunSorter(const std::vector<std::string>& arguments) {
  TellFatalStopsOnStandardError("keldoran");
  SorterSettings settings;
  SourceReading source;
  if (arguments.empty()) {
    AskSettings(settings, source.File);
  } else {
    ActiveConsole().WriteLine(kBanner);
    ParseCommandLine(arguments, settings, source.File);
  }

  // Held from the read to the save: a second program that replaces the file
  // waits, then reads what this run left.
  FileLock lock;
  if (TargetIsSource(settings)) LockSource(settings, source, lock);
  SetRunStep("cannot read " + settings.SourceName);
  LineList lines;
  CreateLineList(lines);
  lines.Plan = MachineWorkPlan();
  bool headerComplete = false;
  if (PassStop stop = ReadHeader(settings, source, lines, headerComplete)) StopWith(source, *stop);
  if (headerComplete)
    if (PassStop stop = ReadBody(source, lines)) StopWith(source, *stop);
  lines.Tail = ReadTextTail(source.File);
  CloseText(source.File);
  if (headerComplete)
    SaveTarget(settings, lines, source.File.Identity);
  else
    SaveUnchangedInput(settings, lines, source.File.Identity);
  ReleaseFileLock(lock);
  return 0;
}
