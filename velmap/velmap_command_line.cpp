/*
 * Turns the arguments into one VelmapCommand, in a single pass from left to right followed by
 * checks on the plain names. The first fault met ends the reading with a Refuse command whose
 * Problem is the message, and a request for help or the version ends it just as early. The caller
 * must look at Task first, since the names are checked only for a command that is to draw.
 */
#include "velmap_command_line.hpp"

#include <optional>

#include "option_value.hpp"

// Written out as it stands, so it carries its own last line break.
const char* const kVelmapHelp =
    "Usage: velmap [--header N | --header-word WORD] MAPFILE [PICTURE]\n"
    "       velmap [--header N | --header-word WORD] -o PICTURE MAPFILE\n"
    "Draws the network of a map file as a picture. PICTURE's extension chooses the\n"
    "kind (in either case); it defaults to the map file's name with .html:\n"
    "  .html (or any other) one offline web page: the map pans and zooms, a station\n"
    "                       shows its details, the search finds callsigns and locators\n"
    "  .svg                 a static SVG picture of the page's opening view\n"
    "  .dot                 a graph for Graphviz, stations pinned at their places\n"
    "  .geojson             a GeoJSON FeatureCollection for maps and GIS\n"
    "  .kml                 a KML document for maps and GIS\n"
    "  .gpkg                a GeoPackage for GIS: layers stations and links\n"
    "GeoJSON, KML and GeoPackages hold every station (a point at its locator's\n"
    "centre, WGS84) and every link (a line), each with its fields; those not placed\n"
    "have no geometry.\n"
    "\n"
    "Faulty lines are skipped and reported on standard error as MAPFILE:LINE: message;\n"
    "header lines are neither read as stations nor reported.\n"
    "Exit status: 0 picture written, 1 written but lines were skipped,\n"
    "2 usage error or a file that cannot be read or written.\n"
    "\n"
    "Options:\n"
    "  -o, --output PICTURE   write the picture to PICTURE\n"
    "      --header N         the first N lines are the header\n"
    "      --header-word WORD the lines up to the first that holds WORD are the header\n"
    "  -h, --help             show this help and end\n"
    "      --version          show the version and end\n";

namespace {

// Starts from a fresh command, so names and header settings read before the fault are not passed
// on.
VelmapCommand Refused(std::string problem) {
  VelmapCommand command;
  command.Task = VelmapCommand::Action::Refuse;
  command.Problem = std::move(problem);
  return command;
}

}  // namespace

VelmapCommand ReadVelmapCommand(const std::vector<std::string>& arguments) {
  VelmapCommand command;
  std::vector<std::string> names;
  bool optionsEnded = false;
  bool outputGiven = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // A lone - and an empty argument are shorter than two characters and count as names; after --
    // everything does, which lets a file name begin with a dash.
    if (optionsEnded || argument.size() < 2 || argument.front() != '-') {
      names.push_back(argument);
    } else if (argument == "--") {
      optionsEnded = true;
    } else if (argument == "-h" || argument == "--help") {
      command.Task = VelmapCommand::Action::ShowHelp;
      return command;
    } else if (argument == "--version") {
      command.Task = VelmapCommand::Action::ShowVersion;
      return command;
    } else if (IsHeaderOption(argument)) {
      const std::string problem = ReadHeaderOption(arguments, i, command.Header);
      if (!problem.empty()) return Refused(problem);
    } else if (IsValueOption(argument, "--output", "-o")) {
      if (outputGiven) return Refused("the picture is given twice");
      outputGiven = true;
      const std::optional<std::string> name = TakeOptionValue(arguments, i);
      if (!name) return Refused("option " + argument + " needs a picture name");
      command.PictureName = *name;
      // An empty PictureName means the default name to the caller, so an empty value given
      // outright is refused here, or it would quietly pick the default.
      if (command.PictureName.empty()) return Refused("the picture name is empty");
    } else {
      return Refused("unknown option " + argument);
    }
  }
  if (names.empty()) return Refused("no map file given");
  // With -o just the map file may remain; without it a picture may follow. So -o a.svg m.txt b.svg
  // leaves two names over a limit of one and is told that the picture is given twice, while three
  // names are too many either way.
  if (names.size() > (outputGiven ? 1u : 2u))
    return Refused(outputGiven && names.size() == 2 ? "the picture is given twice" : "too many arguments");
  command.MapName = names[0];
  if (names.size() == 2) command.PictureName = names[1];
  if (command.MapName.empty()) return Refused("the map file name is empty");
  if (names.size() == 2 && command.PictureName.empty()) return Refused("the picture name is empty");
  return command;
}
