/*
 * Starts the sorter from the command line. SorterMain first lets AnswerInfoRequest deal with a
 * request for information, using the usage text, and then ends with code 0. Otherwise it hands the
 * arguments to RunSorter, whose result becomes its own, and main passes SorterMain to
 * ExitWithResultOf.
 */
#include <string>
#include <string_view>
#include <vector>

#include "program_exit.hpp"
#include "program_info.hpp"
#include "sorter_run.hpp"

namespace {

constexpr std::string_view kUsage =
    "Aufruf: keldoran [QuellDatei [ZielDatei] [StartZeile | \"Suchwort\"]]\n"
    "Sortiert die Zeilen einer Velmark-Datei hinter ihrem Kopf nach ihrem Text ab\n"
    "dem ersten Buchstaben oder der ersten Ziffer und ordnet in jeder Zeile die Calls\n"
    "der ersten Klammer. Ohne ZielDatei wird wieder in die QuellDatei geschrieben.\n"
    "Eine StartZeile N laesst die ersten N Zeilen stehen, ein \"Suchwort\" (mit den\n"
    "Anfuehrungszeichen) alle Zeilen bis zu der ersten, die es enthaelt. Ohne\n"
    "Parameter fragt das Programm nach allen drei Angaben.\n"
    "\n"
    "  keldoran ?          zeigt den Hilfstext mit Beispielen\n"
    "  keldoran --help     zeigt diese Kurzhilfe\n"
    "  keldoran --version  zeigt die Version\n"
    "Eine Datei namens --help oder --version heisst hier ./--help oder ./--version.\n";

int SorterMain(int argc, char** argv) {
  // Answered before the console starts, so that the terminal is left alone.
  if (AnswerInfoRequest(argc, argv, "keldoran", kUsage)) return 0;
  // The program's own name is left out, so a call without parameters gives an empty list, on which
  // RunSorter opens the dialogue.
  return RunSorter(std::vector<std::string>(argv + 1, argv + argc));
}

}  // namespace

int main(int argc, char** argv) { ExitWithResultOf(SorterMain, argc, argv); }
