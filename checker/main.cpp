/*
 * Program entry: answers a request for help or version, or else hands the first argument to
 * RunChecker, whose result goes through ExitWithResultOf.
 */
#include <optional>
#include <string_view>

#include "checker_run.hpp"
#include "program_exit.hpp"
#include "program_info.hpp"

namespace {

constexpr std::string_view kUsage =
    "Usage: velcheck [MAPFILE]\n"
    "Checks every line of a map file as a station record and, when all records\n"
    "are sound, that every link is mutual and carries the same link type at both\n"
    "ends. Every fault goes to the error list: MAPFILE with its extension replaced\n"
    "by .ERR, beside it. Without MAPFILE the map file is VELMARKD.TXT.\n"
    "\n"
    "Exit status: 0 when the check ran (faults found or not) or the map file is\n"
    "missing; otherwise a fatal stop, shown as \"Runtime error NNN\", ends with NNN.\n"
    "\n"
    "  --help     show this help and end\n"
    "  --version  show the version and end\n"
    "A map file named --help or --version is given as ./--help or ./--version.\n";

int CheckerMain(int argc, char** argv) {
  // Asked before RunChecker, which would take --help as the name of a map file.
  if (AnswerInfoRequest(argc, argv, "velcheck", kUsage)) return 0;
  // Without an argument RunChecker gets nullopt, not an empty name, and DeriveFileNames then picks
  // the default names.
  return RunChecker(argc > 1 ? std::optional<std::string_view>(argv[1]) : std::nullopt);
}

}  // namespace

int main(int argc, char** argv) { ExitWithResultOf(CheckerMain, argc, argv); }
