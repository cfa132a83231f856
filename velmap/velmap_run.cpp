/*
 * Carries one run from the arguments to the exit status: the map file is read, BuildNetwork makes
 * the network from its index and facts, and the writer for the picture's kind sends it out. Faulty
 * lines do not stop the run; they are reported on standard error and handed to the SVG picture and
 * the page. The picture goes either straight through to its target or into a replacement that is
 * committed at the end. The summary follows once the picture is closed.
 */
#include "velmap_run.hpp"

#include <cstring>
#include <string>
#include <vector>

#include "descriptor_names.hpp"
#include "dot_writer.hpp"
#include "file_replacement.hpp"
#include "geojson_writer.hpp"
#include "gpkg_writer.hpp"
#include "kml_writer.hpp"
#include "map_reading.hpp"
#include "network_model.hpp"
#include "page_writer.hpp"
#include "picture_layout.hpp"
#include "picture_name.hpp"
#include "program_info.hpp"
#include "run_failure.hpp"
#include "same_file.hpp"
#include "standard_error.hpp"
#include "standard_output.hpp"
#include "svg_writer.hpp"
#include "terminal_text.hpp"
#include "text_file.hpp"
#include "velmap_command_line.hpp"
#include "whole_number.hpp"

namespace {

constexpr int kDone = 0;
constexpr int kFaultyLinesLeftOut = 1;

// Exactly one takes the singular: 1 gives "1 station", while 0 gives "0 stations".
std::string Count(std::size_t count, std::string_view one, std::string_view many) {
  return FormatNumber(static_cast<std::int64_t>(count)) + " " + std::string(count == 1 ? one : many);
}

std::string Summary(const NetworkCounts& counts, std::size_t skippedLines, const std::string& pictureName) {
  return Count(counts.Placed, "station", "stations") + " drawn, " +
         FormatNumber(static_cast<std::int64_t>(counts.NotPlaced)) + " not placed, " +
         Count(counts.Links, "link", "links") + " drawn (" + FormatNumber(static_cast<std::int64_t>(counts.OneSided)) +
         " one-sided, " + FormatNumber(static_cast<std::int64_t>(counts.Mistyped)) + " mistyped), " +
         Count(skippedLines, "line", "lines") + " skipped: " + pictureName;
}

}  // namespace

// argc must be at least 1, since the argument list starts after the program name.
int RunVelmap(int argc, char** argv) {
  NameFailingProgram("velmap");
  const VelmapCommand command = ReadVelmapCommand(std::vector<std::string>(argv + 1, argv + argc));
  switch (command.Task) {
    case VelmapCommand::Action::ShowHelp: WriteOut(kVelmapHelp); return kDone;
    case VelmapCommand::Action::ShowVersion: WriteOutLine(VersionLine("velmap")); return kDone;
    case VelmapCommand::Action::Refuse:
      RefuseRun(command.Problem);
      WriteErrorLine("Try 'velmap --help' for more information.");
      return kCannotRun;
    case VelmapCommand::Action::Draw: break;
  }

  const std::string& mapName = command.MapName;
  const std::string pictureName = command.PictureName.empty() ? DefaultPictureName(mapName) : command.PictureName;
  // Checked before the picture is opened, because the finished picture would otherwise take the
  // place of the map it is drawn from.
  if (NameSameFile(mapName, pictureName))
    return RefuseRun("the picture " + pictureName + " would replace the map file " + mapName);

  FailFatalStopsWithMessage();
  SetRunStep("cannot read the map file " + mapName);
  MapReading reading;
  if (!ReadMap(mapName, reading, command.Header))
    return RefuseRun("cannot read the map file " + mapName + ": " + OpenFailureText(reading.OpenError));
  if (command.Header.Form == HeaderSetting::Kind::UpToWord && !reading.Header.Ended)
    RefuseRun("no line holds the header word \"" + command.Header.Word + "\": every line is taken as the header");
  // The name and the message may hold control characters, which a terminal would act on, so the
  // whole line is escaped.
  for (const ReportedFault& fault : reading.Faults)
    WriteErrorLine(EscapeControls(mapName + ":" + FormatNumber(fault.Line) + ": " + fault.Message));

  const NetworkModel network = BuildNetwork(reading.Index, reading.Facts);
  SetRunStep("cannot write the picture " + pictureName);
  // A picture named by a descriptor (/dev/stdout) or that is no regular file
  // (a pipe, a terminal) is written through: replacing /dev/stdout would
  // replace the file that standard output was redirected to.
  const bool through = IsWrittenThrough(pictureName);
  // The kind hangs on the name even when writing through: /dev/stdout has no extension and so gets
  // the web page.
  const PictureKind kind = PictureKindOf(pictureName);
  FileReplacement replacement;
  TextWriter throughWriter;
  // Just one of the two is opened. Zero means success; any other value is an error number that
  // strerror turns into words.
  if (const int error =
          through ? OpenTextWritingThrough(throughWriter, pictureName) : BeginReplacement(replacement, pictureName))
    return RefuseRun("cannot write the picture " + pictureName + ": " + std::strerror(error));
  TextWriter& writer = through ? throughWriter : replacement.Writer;
  // Holds the writer by reference, so it may be used only until that writer is closed or committed
  // below.
  const PictureSink toFile = [&writer](std::string_view part) { WriteText(writer, part); };
  if (kind == PictureKind::GeoJson) {
    WriteGeoJson(network, toFile);
  } else if (kind == PictureKind::Kml) {
    WriteKml(network, mapName, toFile);
  } else if (kind == PictureKind::GeoPackage) {
    // What is written through may not be written at offsets or read back.
    if (!(through ? WriteGeoPackageInOrder(network, toFile) : WriteGeoPackage(network, writer.Fd))) FailWriting(writer);
  } else if (kind == PictureKind::Dot) {
    // The graph is given no faults to list, so its layout is made without their number, unlike
    // those of the SVG and the page.
    toFile(NetworkDot(network, LayOutPicture(network)));
  } else if (kind == PictureKind::Svg) {
    toFile(NetworkSvg(network, LayOutPicture(network, reading.Faults.size()), mapName, reading.Faults));
  } else {
    toFile(NetworkPage(network, LayOutPicture(network, reading.Faults.size()), mapName, reading.Faults));
  }
  // Has to follow the last write, and comes before the summary so that a picture is not called
  // drawn before it is finished.
  if (through)
    CloseText(throughWriter);
  else
    CommitReplacement(replacement);

  // Standard output that carries the picture carries nothing else.
  const std::string summary = Summary(CountNetwork(network), reading.SkippedLines, pictureName);
  if (through && NamesStandardOutput(pictureName))
    WriteErrorLine(summary);
  else
    WriteOutLine(summary);
  // The picture is written in both cases; a single skipped line is enough to give 1 instead of 0.
  return reading.SkippedLines == 0 ? kDone : kFaultyLinesLeftOut;
}
