/*
 * Carries one velfix run from the command line to the exit status. Outputs that cannot work are
 * refused before the map file is opened; then the file is read whole, its header is measured and
 * PlanRepairs yields a list of byte changes with counts and reports. That one list feeds whichever
 * output was chosen: a replaced file, a file written through, or a diff. The counts feed the
 * closing summary and the exit status, and --check uses nothing else of the plan.
 */
#include "velfix_run.hpp"

#include <cstring>
#include <string>
#include <vector>

#include "descriptor_names.hpp"
#include "dos_path.hpp"
#include "file_lock.hpp"
#include "file_replacement.hpp"
#include "header_block.hpp"
#include "link_repairs.hpp"
#include "map_bytes.hpp"
#include "program_exit.hpp"
#include "program_info.hpp"
#include "run_failure.hpp"
#include "same_file.hpp"
#include "shown_name.hpp"
#include "standard_error.hpp"
#include "standard_output.hpp"
#include "terminal_text.hpp"
#include "unified_diff.hpp"
#include "velfix_command_line.hpp"
#include "whole_number.hpp"
#include "work_blocks.hpp"

namespace {

// Also the status of a run that only shows the help or the version.
constexpr int kNothingLeft = 0;
constexpr int kFaultsLeft = 1;

// The count with the words that go with it: "1 line is", "3 lines are".
std::string Counted(std::size_t count, std::string_view one, std::string_view many) {
  return FormatNumber(static_cast<std::int64_t>(count)) + " " + std::string(count == 1 ? one : many);
}

std::string Summary(const RepairCounts& counts, const VelfixCommand& command, const std::string& target, bool written) {
  const bool drop = command.Repairs.DropOneSided;
  // The wording follows what has really happened: "added back" once the file is written, "to add
  // back" while the repair is only shown or counted.
  const std::string oneSided = written ? (drop ? " dropped" : " added back") : (drop ? " to drop" : " to add back");
  const std::string missing = !command.Repairs.DropMissing ? " left" : written ? " dropped" : " to drop";
  const std::size_t missingStations = command.Repairs.DropMissing ? counts.MissingDropped : counts.MissingLeft;
  const auto ifAny = [](std::size_t count, std::string_view one, std::string_view many) {
    return count == 0 ? std::string() : ", " + Counted(count, one, many);
  };
  // velcheck counts each entry that it reports, velfix each link once.
  std::string velcheck =
      "velcheck checks no link, since " + Counted(counts.SkippedLines, "line is", "lines are") + " faulty";
  // The text set above stands whenever a line was skipped; the two counts are compared only when
  // there was none.
  if (counts.SkippedLines == 0) {
    const std::string faults = Counted(counts.VelcheckLinkFaults, "link fault", "link faults") +
                               (counts.HeaderLines > 0 ? " behind the header" : "");
    // With 3 faults counted by velcheck against 1 repair and 1 link left, 3 is not 2, so the
    // longer text explains the difference.
    velcheck = counts.VelcheckLinkFaults == counts.Repairs() + counts.Left()
                   ? "velcheck counts the same " + faults
                   : "velcheck counts " + faults +
                         ": one for each entry that it reports, where velfix counts each "
                         "link once";
  }
  return Counted(counts.OneSided, "one-sided link", "one-sided links") + oneSided + ", links to " +
         Counted(missingStations, "station", "stations") + " without a line" + missing + ", " +
         Counted(counts.Mistyped, "mistyped link", "mistyped links") + " left, " +
         Counted(counts.Refused, "repair", "repairs") + " refused by the line limit" +
         ifAny(counts.RefusedBesideBlanks, "drop refused beside blanks", "drops refused beside blanks") +
         ifAny(counts.LeftBesideFaults, "link left beside faulty lines", "links left beside faulty lines") + ": " +
         (written ? target + " written" : command.MapName + " not changed") + "\n" + velcheck;
}

// Saves the repaired file in place of `name` and returns an empty text, or
// the name under which it was kept when the map file that was read changed
// meanwhile (with `inPlace`: then the file read is replaced, which its name
// found in its DOS form). A file with other hard links loses them: its other
// names keep the old text, which the run says.
std::string SaveRepaired(const WorkPlan& plan, const std::string& name, const MapBytes& map,
                         const std::vector<ByteChange>& changes, bool inPlace) {
  SetRunStep("cannot write " + name);
  FileReplacement replacement;
  if (const int error = BeginReplacement(replacement, inPlace ? ResolveDosName(name) : name)) {
    RefuseRun("cannot write " + name + ": " + std::strerror(error));
    // The run ends here because the returned text can only tell of a file that was kept, not of an
    // error.
    EndProgram(kCannotRun);
  }
  // Only in place is the target the file that was read, so only then is there an identity to
  // compare it with.
  if (inPlace) replacement.ReadAs = map.Identity;
  replacement.KeptSuffix = "velfix";
  WriteChangedFile(plan, replacement.Writer, map, changes);
  const std::string kept = CommitReplacement(replacement);
  // When the repaired file was kept under another name, nothing was replaced and no link was lost.
  // The result of RefuseRun is dropped here, so this is a note and the run goes on.
  if (kept.empty() && replacement.TargetLinks > 1)
    RefuseRun(name + " had " + FormatNumber(static_cast<std::int64_t>(replacement.TargetLinks)) +
              " hard links: only this name has the repaired file, the others keep the old one");
  return kept;
}

// Writes the repaired file through `name` (a pipe, a terminal, standard
// output), which is never replaced.
void WriteThrough(const std::string& name, const MapBytes& map, const std::vector<ByteChange>& changes) {
  SetRunStep("cannot write " + name);
  TextWriter writer;
  if (const int error = OpenTextWritingThrough(writer, name)) {
    RefuseRun("cannot write " + name + ": " + std::strerror(error));
    EndProgram(kCannotRun);
  }
  WriteChangedFileInOrder(writer, map, changes);
  CloseText(writer);
}

}  // namespace

int RunVelfix(int argc, char** argv) {
  using Output = VelfixCommand::Output;
  NameFailingProgram("velfix");
  const VelfixCommand command = ReadVelfixCommand(std::vector<std::string>(argv + 1, argv + argc));
  switch (command.Task) {
    case VelfixCommand::Action::ShowHelp: WriteOut(kVelfixHelp); return kNothingLeft;
    case VelfixCommand::Action::ShowVersion: WriteOutLine(VersionLine("velfix")); return kNothingLeft;
    case VelfixCommand::Action::Refuse:
      RefuseRun(command.Problem);
      WriteErrorLine("Try 'velfix --help' for more information.");
      return kCannotRun;
    case VelfixCommand::Action::Repair: break;
  }

  const std::string& mapName = command.MapName;
  const bool elsewhere = !command.OutputName.empty();
  const std::string& target = elsewhere ? command.OutputName : mapName;
  // An output that is the map file itself would be replaced without the lock and the identity
  // check, which only the in-place way has.
  if (elsewhere && NameSameFile(mapName, command.OutputName))
    return RefuseRun("the output " + command.OutputName + " would replace the map file " + mapName);
  const bool inPlace = command.OutputForm == Output::Write && !elsewhere;
  if (inPlace && IsWrittenThrough(ResolveDosName(mapName)))
    return RefuseRun("--write cannot replace " + mapName +
                     ": it is no regular file or names a descriptor (standard input, a pipe); use -o OUT");
  const bool throughOutput = elsewhere && IsWrittenThrough(command.OutputName);
  // Standard output that carries the diff or the repaired file carries
  // nothing else: the summary and the notes go to standard error then.
  const bool outputTaken =
      command.OutputForm == Output::Diff || (throughOutput && NamesStandardOutput(command.OutputName));

  FailFatalStopsWithMessage();
  SetRunStep("cannot read the map file " + mapName);
  const WorkPlan work = MachineWorkPlan();
  KeepMidSizeArraysInTheHeap();
  MapBytes map;
  // Held from the read to the save: a second program that replaces the map
  // file waits, then reads what this run left.
  FileLock lock;
  TextReader reader;
  if (const int error = OpenTextWithReason(reader, mapName))
    return RefuseRun("cannot read the map file " + mapName + ": " + OpenFailureText(error));
  // The lock needs the reader still open, and ReadMapBytes closes it. Taking it before the read
  // also means that the bytes repaired are those found under the lock.
  if (inPlace)
    if (const int error = LockFileBeingRead(reader, mapName, lock))
      return RefuseRun("cannot lock the map file " + mapName + ": " + std::strerror(error));
  ReadMapBytes(work, reader, map);
  RepairOptions repairs = command.Repairs;
  const HeaderScan header = ScanHeader(command.Header, map.Text.View());
  repairs.HeaderLines = header.Lines;
  // Not a stop: the run goes on with all lines as header, and the message tells why no repair
  // turns up.
  if (command.Header.Form == HeaderSetting::Kind::UpToWord && !header.Ended)
    RefuseRun("no line holds the header word \"" + command.Header.Word + "\": every line is taken as the header");
  const RepairPlan plan = PlanRepairs(work, map.Text.View(), repairs);
  if (command.OutputForm != Output::Check) {
    // At once: a note for every repair makes many lines.
    std::string reports;
    // Faults come first, then notes. The line feed is added behind EscapeControls, so that only
    // those between reports remain line breaks.
    for (const std::vector<ReportedFault>* list : {&plan.Faults, &plan.Notes})
      for (const ReportedFault& report : *list)
        reports += EscapeControls(mapName + ":" + FormatNumber(report.Line) + ": " + report.Message) + "\n";
    if (!reports.empty()) WriteErrorLine(std::string_view(reports).substr(0, reports.size() - 1));
  }

  bool written = false;
  // Writing through happens even without changes, since whoever reads the pipe expects the file.
  if (command.OutputForm == Output::Write && throughOutput) {
    WriteThrough(target, map, plan.Changes);
    // With -o a file is written even if nothing changed; in place, an empty change list leaves the
    // map file untouched and `written` false, so the summary says "not changed".
    written = true;
  } else if (command.OutputForm == Output::Write && (elsewhere || !plan.Changes.empty())) {
    const std::string kept = SaveRepaired(work, target, map, plan.Changes, !elsewhere);
    // Released only after the save is over, so a waiting program finds the finished file.
    ReleaseFileLock(lock);
    // Leaves before the summary, which would otherwise call the map file written.
    if (!kept.empty())
      return RefuseRun(mapName + " changed while velfix worked: it is left as it is now, and the repaired file " +
                       "is kept as " + kept);
    written = true;
  }
  if (command.OutputForm == Output::Diff) {
    std::string joined;
    // The diff needs the tail too: the text's last line may run on into it, and without it the
    // diff would show a wrong end of file. Offsets in the changes still fit, as the text comes
    // first in the joined copy.
    const std::string_view file = WholeFile(map, joined);
    WriteOut(UnifiedDiff(PatchFileName(mapName), file, plan.Changes));
    if (!plan.Changes.empty() && HasLinesEndingInCrAlone(file))
      RefuseRun("lines of " + mapName + " end with a CR alone, which patch and git apply do not take for a line " +
                "end: the diff is for reading, --write or -o make the repairs");
  }
  const std::string summary = Summary(plan.Counts, command, target, written);
  if (outputTaken) {
    // The diff is pushed out first, so that the summary follows it when both streams go to one
    // terminal.
    FlushOut();
    WriteErrorLine(summary);
  } else {
    WriteOutLine(summary);
  }
  // Repairs that were only shown still count as faults: with 2 repairs planned and nothing left
  // over, a diff or --check gives 1 and --write gives 0.
  const bool repairsLeft = command.OutputForm != Output::Write && plan.Counts.Repairs() > 0;
  return plan.Counts.Left() > 0 || repairsLeft ? kFaultsLeft : kNothingLeft;
}
