/*
 * Writes the sorted lines to the target and puts it in place at the end. SaveTarget opens a
 * replacement, asking for names until one works, writes the header in sequence and leaves the body
 * to WriteBody. There the final order is cut into stretches whose places are computed first, so
 * that workers can write them independently. CommitReplacement comes last and tells whether the
 * result had to be kept under another name.
 */
#include "save_target.hpp"

#include <numeric>

#include "active_console.hpp"
#include "char_sets.hpp"
#include "dos_path.hpp"
#include "file_replacement.hpp"
#include "line_editor.hpp"
#include "program_exit.hpp"
#include "sorted_runs.hpp"

namespace {

constexpr int kNameFieldLength = 40;

// The body goes behind the header in stretches of its final order, each
// written at its own place by one worker.
void WriteBody(LineList& lines, TextWriter& writer) {
  const std::vector<MergedStretch> stretches = CutBody(lines, BlockCount(lines.Plan, lines.Body.size()));
  const WorkPlan oneStretchEach{lines.Plan.Workers, 1};
  std::vector<std::size_t> starts(stretches.size() + 1, 0);
  ForEachBlock(oneStretchEach, stretches.size(), [&](const WorkBlock& block) {
    // Each line takes 2 characters more than its text, for its line end. The size is stored one
    // place further on, so that the sums below turn sizes 100 and 50 into starts 0, 100 and 150,
    // the last being the body's whole length.
    for (std::size_t at = block.Begin; at < block.End; ++at)
      starts[at + 1] = StretchCharacters(lines, stretches[at]) + 2 * StretchItems(stretches[at]);
  });
  std::partial_sum(starts.begin(), starts.end(), starts.begin());
  // Not a vector of bool, which packs its flags into shared bytes: workers setting neighbouring
  // flags would then race.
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

}  // namespace

void SaveTarget(SorterSettings& settings, LineList& lines, const FileIdentity& source) {
  FileReplacement target;
  while (BeginReplacement(target, settings.TargetName) != 0) {
    Console& console = ActiveConsole();
    console.WriteLine("Kann ZielDatei \"" + settings.TargetName + "\" nicht oeffnen!");
    console.Write("Bitte neuen Namen eingeben oder ESC druecken : ");
    settings.TargetName = LineEditor(settings.TargetName, FileNameChars, kNameFieldLength);
  }
  // The source by its name, or under another name: the file now there may
  // already be another program's result.
  const bool inPlace =
      ResolveDosName(settings.TargetName) == ResolveDosName(settings.SourceName) || IsSameFile(target.Target, source);
  // Only a target that is the source is tied to the state in which the source was read.
  if (inPlace) target.ReadAs = source;
  target.KeptSuffix = "sortiert";
  for (const LineNode& line : lines.Header) WriteTextLine(target.Writer, line.View());
  FlushText(target.Writer);
  WriteBody(lines, target.Writer);
  const std::string kept = CommitReplacement(target);
  // An empty name means that the result was not kept elsewhere, so the save is complete.
  if (kept.empty()) return;
  Console& console = ActiveConsole();
  console.WriteLine("Datei \"" + settings.TargetName + "\" wurde inzwischen veraendert und bleibt, wie sie ist!");
  console.WriteLine("Ergebnis gespeichert in \"" + kept + "\".");
  RuntimeError(kWriteFailed);
}
