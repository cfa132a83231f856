#include "oracle_comparisons.hpp"

#include <algorithm>
#include <cstdio>
#include <set>
#include <tuple>
#include <utility>

#include "checker_oracle.hpp"
#include "console_screen.hpp"
#include "program_runs.hpp"
#include "sorter_oracle.hpp"

namespace {

struct ListedFault {
  long Line = 0;  // as velcheck numbers it, from 1 (0 for a station without a line)
  std::string Message;
  bool operator<(const ListedFault& other) const {
    return std::tie(Line, Message) < std::tie(other.Line, other.Message);
  }
  bool operator==(const ListedFault&) const = default;
};

// The fault lines of an error list: "%4d: message", behind its header and
// its empty line.
std::vector<ListedFault> FaultsOf(std::string_view list) {
  std::vector<ListedFault> faults;
  std::size_t lineNumber = 0;
  while (!list.empty()) {
    const std::size_t end = std::min(list.find("\r\n"), list.size());
    const std::string_view line = list.substr(0, end);
    list.remove_prefix(std::min(end + 2, list.size()));
    if (lineNumber++ < 2) continue;
    const std::size_t colon = line.find(": ");
    faults.push_back({std::stol(std::string(line.substr(0, colon))), std::string(line.substr(colon + 2))});
  }
  return faults;
}

// The text without its characters beyond ASCII, in the code page's bytes
// and in UTF-8 alike: how the server renders them in a message is held by
// its own tests; here the words and the lines count.
std::string PlainText(std::string_view text) {
  std::string plain;
  for (const char c : text)
    if (static_cast<unsigned char>(c) < 0x80) plain += c;
  return plain;
}

// The editor's lines break at LF, CR LF and CR alike; velcheck's at CR and
// CR LF only, a bare LF being a character of its line. The velcheck line
// (from 1) in which each editor line (from 0) starts.
std::vector<long> VelcheckLinesOfEditorLines(std::string_view text) {
  std::vector<long> lines = {1};
  long velcheckLine = 1;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] == '\r') {
      ++velcheckLine;
      if (at + 1 < text.size() && text[at + 1] == '\n') ++at;
    } else if (text[at] != '\n') {
      continue;
    }
    lines.push_back(velcheckLine);
  }
  return lines;
}

std::string Listed(const std::vector<ListedFault>& faults) {
  std::string text;
  for (const ListedFault& fault : faults) text += "  " + std::to_string(fault.Line) + ": " + fault.Message + "\n";
  return text;
}

std::string Differs(std::string_view what, std::string_view program, std::string_view oracle) {
  return std::string(what) + ":\n  program " + Quoted(program) + "\n  oracle  " + Quoted(oracle) + "\n";
}

}  // namespace

std::string Quoted(std::string_view bytes) {
  std::string text = "\"";
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      text += '\\';
      text += c;
    } else if (byte >= 0x20 && byte < 0x7F) {
      text += c;
    } else {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x%02X\"\"", byte);
      text += escape;
    }
  }
  return text + "\"";
}

std::string CompareVelcheck(std::string_view map) {
  const VelcheckRun run = RunVelcheckOn(map);
  const CheckerOracleResult oracle = OracleCheck(map, "MAP.TXT", "MAP.ERR");
  std::string differences;
  if (run.Console != oracle.Console) differences += Differs("standard output", run.Console, oracle.Console);
  if (run.ErrorList != oracle.ErrorList) differences += Differs("error list", run.ErrorList, oracle.ErrorList);
  return differences;
}

std::string CompareKeldoran(const std::vector<std::string>& arguments, std::string_view map) {
  const SorterOracleResult oracle = OracleSort(arguments, map);
  if (oracle.ShowsHelp) return "";
  const KeldoranRun run = RunKeldoranOn(arguments, map);
  // The question's field shows its default, which Enter takes.
  const std::vector<std::string> screen = ScreenRows(oracle.Console + (oracle.AsksToSaveAnyway ? "N" : ""));
  const bool intoTarget = std::find(arguments.begin(), arguments.end(), "out.txt") != arguments.end();
  const std::optional<std::string> source = intoTarget ? std::string(map) : oracle.Target.value_or(std::string(map));
  const std::optional<std::string> target = intoTarget ? oracle.Target : std::nullopt;
  std::string differences;
  for (std::size_t row = 0; row < std::max(screen.size(), run.Screen.size()); ++row) {
    const std::string expected = row < screen.size() ? screen[row] : "";
    const std::string shown = row < run.Screen.size() ? run.Screen[row] : "";
    if (shown != expected) differences += Differs("screen row " + std::to_string(row + 1), shown, expected);
  }
  if (run.Source != source) differences += Differs("map.txt", run.Source.value_or("(none)"), source.value_or("(none)"));
  if (run.Target != target) differences += Differs("out.txt", run.Target.value_or("(none)"), target.value_or("(none)"));
  return differences;
}

std::string CompareVelfix(std::string_view map) {
  const std::string output = RunVelfixOn(map);
  const CheckerOracleResult oracle = OracleCheck(map, "MAP.TXT", "MAP.ERR");
  std::string expected;
  // The summary's last line: the map's own lines, in the diff before it, may begin so too.
  const std::size_t found = output.rfind("\nvelcheck ");
  const std::size_t at = found == std::string::npos ? output.rfind("velcheck ", 0) : found + 1;
  const std::string line = at == std::string::npos ? "" : output.substr(at, output.find('\n', at) - at);
  std::string shown = line;
  if (oracle.LinksChecked) {
    // "velcheck counts the same N link faults" or "velcheck counts N link faults: ..."
    expected =
        "velcheck counts " + std::to_string(oracle.ErrorCount) + " link fault" + (oracle.ErrorCount == 1 ? "" : "s");
    if (shown.starts_with("velcheck counts the same ")) shown.erase(16, 9);
    shown = shown.substr(0, shown.find(':'));
  } else {
    std::set<long> faultyLines;
    for (const ListedFault& fault : FaultsOf(oracle.ErrorList)) faultyLines.insert(fault.Line);
    const std::size_t count = faultyLines.size();
    expected = "velcheck checks no link, since " + std::to_string(count) + (count == 1 ? " line is" : " lines are") +
               " faulty";
  }
  return shown == expected ? "" : Differs("velfix's line on velcheck", line, expected) + "  velfix said:\n" + output;
}

// A text without a CR is one whose editor holds the file's CR LF as LF:
// the file that the server judges has a CR LF for each of its LF.
std::string FileOfEditorText(std::string_view text) {
  std::string file(text);
  if (text.find('\r') != std::string_view::npos) return file;
  file.clear();
  for (const char c : text) file += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return file;
}

std::string CompareServer(std::string_view text) {
  const std::string file = FileOfEditorText(text);
  const std::string_view map = file;
  const CheckerOracleResult oracle = OracleCheck(map, "MAP.TXT", "MAP.ERR");
  std::vector<ListedFault> expected;
  std::set<std::string> expectedNoEntries;
  for (const ListedFault& fault : FaultsOf(oracle.ErrorList)) {
    const std::string message = PlainText(fault.Message);
    if (oracle.LinksChecked && fault.Line == 0)
      expectedNoEntries.insert(message);
    else
      expected.push_back({fault.Line, message});
  }
  std::vector<ListedFault> shown;
  std::set<std::string> shownNoEntries;
  const std::vector<long> velcheckLines = VelcheckLinesOfEditorLines(map.substr(0, map.find('\x1a')));
  for (const Diagnostic& diagnostic : ServerDiagnosticsOf(text)) {
    const bool link = diagnostic.Code != "record" && diagnostic.Code != "double-entry";
    // Where the server links the records even beside faulty ones, velcheck checks no link.
    if (link && !oracle.LinksChecked) continue;
    std::string message = PlainText(diagnostic.Message);
    // A link's note on why no quick fix is offered, behind its message.
    if (link && message.ends_with(")")) message.erase(message.rfind(" ("));
    if (diagnostic.Code == "no-entry")
      shownNoEntries.insert(message);
    else
      shown.push_back({diagnostic.Line < static_cast<long>(velcheckLines.size())
                           ? velcheckLines[static_cast<std::size_t>(diagnostic.Line)]
                           : -diagnostic.Line,
                       message});
  }
  std::sort(expected.begin(), expected.end());
  std::sort(shown.begin(), shown.end());
  std::string differences;
  if (shown != expected) differences += "diagnostics:\n" + Listed(shown) + "velcheck's list:\n" + Listed(expected);
  if (shownNoEntries != expectedNoEntries) {
    differences += "stations without a line, server:";
    for (const std::string& message : shownNoEntries) differences += " [" + message + "]";
    differences += "; velcheck:";
    for (const std::string& message : expectedNoEntries) differences += " [" + message + "]";
    differences += "\n";
  }
  return differences;
}
