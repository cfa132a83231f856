/*
 * Prints the syntax text, asks whether examples are wanted, prints them unless the answer begins
 * with n, and ends the program either way. Both texts are tables of finished screen lines, written
 * one by one in table order, so the wording and layout can be changed without touching the code
 * that prints them.
 */
#include "help_text.hpp"

#include <string>

#include "active_console.hpp"
#include "char_sets.hpp"
#include "line_editor.hpp"
#include "program_exit.hpp"

namespace {

// An empty string gives a blank line on the screen. Quotes that the user has to type are escaped
// here, as around the search word.
constexpr const char* kHelpLines[] = {
    "",
    "KELDORAN sortiert die Calls einer Velmark-Datei!",
    "Aufruf-Syntax:",
    "  KELDORAN [<QuellDatei> [<ZielDatei>] [<StartZeile> | \"<Suchwort>\"]] | [ ? ]",
    "    Eckige Klammern bedeuten, dass diese Paramer optional sind",
    "    Groesser-/Kleinerzeichen-Texte steht anstelle des Parameters",
    "    Senkrechter Strich bedeutet ein ENTWEDER-ODER",
    "",
    "    <QuellDatei> : Name der zu bearbeitenden Datei",
    "    <ZielDatei>  : Name der Datei, in die das Ergebnis gespeichert werden soll",
    "                   (bei Fehlen wird wieder in die QuellDatei geschrieben)",
    "    <StartZeile> : Anzahl der Zeilen, die uebersprungen werden sollen",
    "                   bzw. Zeile AB NULL GEZAEHLT, ab der sortiert wird",
    "                   (bei Fehlen wird alles Sortiert)",
    "    \"<Suchwort>\" : Anstelle der Angabe der StartZeile kann auch ein Suchwort",
    "                   (in Anfuehrungszeichen) stehen. In diesem Fall wird ab der",
    "                   naechten Zeile sortiert, nach der das Suchwort zum ersten",
    "                   mal gefunden worden ist",
    "",
};

constexpr const char* kExampleLines[] = {
    "  Beispiele:",
    "    KELDORAN",
    "      ohne Parameter startet das Programm im interaktiven Modus",
    "    KELDORAN test",
    "      sortiert die GANZE Datei \"test\"; das Ergebnis steht AUCH in \"test\"",
    "    KELDORAN testeins testzwei",
    "      sortiert die GANZE Datei \"testeins\" in \"testzwei\"",
    "    KELDORAN test 123",
    "      sortiert die Datei \"test\" ab Zeile 124 auf sich selbst",
    "    KELDORAN test \"link\"",
    "      sortiert die Datei \"test\" auf sich selbst, beginnen mit der",
    "      Zeile, die auf die Zeile mit dem Wort \"link\" folgt",
    "    KELDORAN testeins testzwei 123",
    "      sortiert die Datei \"testeins\" in \"testzwei\" ab Zeile 124",
    "    KELDORAN testeins testzwei \"link\"",
    "      sortiert die Datei \"testeins\" auf \"testzwei\", beginnend mit",
    "      der Folgezeile der Zeile, in der das Wort \"link\" steht",
    "    KELDORAN ?",
    "      Bringt diesen Hilfstext",
};

}  // namespace

void ShowHelp() {
  Console& console = ActiveConsole();
  for (const char* line : kHelpLines) console.WriteLine(line);
  console.Write("Willst Du Beispiele (J/N) ? ");
  // Only the answer's first character decides: "N" followed by "J" is no.
  const char answer = LineEditor("N", YesNoChars, 2).front();
  // Every first character other than n or N counts as yes; with N offered as the answer, the
  // examples appear only if the user changes it.
  if (answer != 'n' && answer != 'N')
    for (const char* line : kExampleLines) console.WriteLine(line);
  // Ends the run here, which is why the command line code calls this function without returning
  // afterwards.
  EndProgram(0);
}
