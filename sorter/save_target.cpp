/*
 * Puts the sorted result into the target by way of a replacement that is committed once everything
 * is written. A loop first settles a name that can be opened. Then the header lines, the sorted
 * body and the tail go to one writer in that order, and the commit tells whether the file was
 * replaced or the result kept under another name. Several workers can write the body, because the
 * sizes of its stretches fix their places beforehand.
 */
#include "save_target.hpp"

#include <cerrno>
#include <numeric>

#include "active_console.hpp"
#include "char_sets.hpp"
#include "dos_path.hpp"
#include "file_replacement.hpp"
#include "line_editor.hpp"
#include "program_exit.hpp"
#include "run_failure.hpp"
#include "same_file.hpp"
#include "sorted_runs.hpp"
#include "whole_number.hpp"

namespace {

constexpr int kNameFieldLength = 40;

// The body goes behind the header in stretches of its final order, each
// written at its own place by one worker.
void WriteBody(LineList& lines, TextWriter& writer) {
  const std::vector<MergedStretch> stretches = CutBody(lines, BlockCount(lines.Plan, lines.Body.size()));
  const WorkPlan oneStretchEach{lines.Plan.Workers, 1};
  std::vector<std::size_t> starts(stretches.size() + 1, 0);
  ForEachBlock(oneStretchEach, stretches.size(), [&](const WorkBlock& block) {
    // Two bytes per line stand for its CR LF. Each size goes one entry further on, so that the sum
    // below makes it the next stretch's start: sizes 36 and 14 give the starts 0, 36 and 50, the
    // last being the size of the whole body.
    for (std::size_t at = block.Begin; at < block.End; ++at)
      starts[at + 1] = StretchCharacters(lines, stretches[at]) + 2 * StretchItems(stretches[at]);
  });
  std::partial_sum(starts.begin(), starts.end(), starts.begin());
  // Not a vector of bool, whose packed neighbours the workers could not set side by side without a
  // data race.
  std::vector<char> written(stretches.size(), false);
  ForEachBlock(oneStretchEach, stretches.size(), [&](const WorkBlock& block) {
    for (std::size_t at = block.Begin; at < block.End; ++at) {
      TextStretch stretch = TextStretchAt(writer, starts[at]);
      WalkStretch(lines, stretches[at], [&stretch](std::string_view line) { WriteStretchLine(stretch, line); });
      written[at] = FinishStretch(stretch);
    }
  });
  JoinStretches(writer, starts.back(), std::all_of(written.begin(), written.end(), [](char done) { return done; }));
}

// Place 0 is where the writer stands once the body is joined, so this has to follow WriteBody.
void WriteTail(const std::string& tail, TextWriter& writer) {
  TextStretch stretch = TextStretchAt(writer, 0);
  WriteStretchText(stretch, tail);
  JoinStretches(writer, tail.size(), FinishStretch(stretch));
}

}  // namespace

bool TargetIsSource(const SorterSettings& settings) {
  return settings.TargetName == settings.SourceName || NameSameFile(settings.SourceName, settings.TargetName);
}

void SaveTarget(SorterSettings& settings, LineList& lines, const FileIdentity& source) {
  FileReplacement target;
  // Evaluated again for each name entered, so typing the source's name at the prompt also leads to
  // its resolved file.
  const auto begin = [&settings, &target] {
    const bool named = settings.TargetName == settings.SourceName;
    return BeginReplacement(target, named ? ResolveDosName(settings.SourceName) : settings.TargetName);
  };
  while (begin() != 0) {
    Console& console = ActiveConsole();
    console.WriteLine("Kann ZielDatei \"" + settings.TargetName + "\" nicht oeffnen!");
    console.Write("Bitte neuen Namen eingeben oder ESC druecken : ");
    settings.TargetName = LineEditor(settings.TargetName, FileNameChars, kNameFieldLength);
  }
  SetRunStep("cannot write " + settings.TargetName);
  // The source by its name, or under another name: the file now there may
  // already be another program's result.
  const bool inPlace = settings.TargetName == settings.SourceName || IsSameFile(target.Target, source);
  if (inPlace) target.ReadAs = source;
  target.KeptSuffix = "sortiert";
  for (const LineNode& line : lines.Header) WriteTextLine(target.Writer, line.View());
  // The stretches are placed by position, so the header's buffered lines have to go out before
  // them.
  FlushText(target.Writer);
  WriteBody(lines, target.Writer);
  if (!lines.Tail.empty()) WriteTail(lines.Tail, target.Writer);
  const std::string kept = CommitReplacement(target);
  Console& console = ActiveConsole();
  if (kept.empty()) {
    if (target.TargetLinks > 1) {
      console.WriteLine("Datei \"" + settings.TargetName + "\" hatte " +
                        FormatNumber(static_cast<std::int64_t>(target.TargetLinks)) + " Namen (harte Links)!");
      console.WriteLine("Nur unter diesem ist sie sortiert, die anderen behalten den alten Inhalt.");
    }
    return;
  }
  console.WriteLine("Datei \"" + settings.TargetName + "\" wurde inzwischen veraendert und bleibt, wie sie ist!");
  console.WriteLine("Ergebnis gespeichert in \"" + kept + "\".");
  SetRunStep(settings.TargetName +
             " changed while keldoran worked: it is left as it is now, and the result is kept as " + kept);
  // No system call failed here, so a leftover error number must not accompany the stop.
  errno = 0;
  RuntimeError(kWriteFailed);
}
