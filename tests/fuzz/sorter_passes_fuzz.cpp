// The sorter's header and body passes on an arbitrary file under any of the
// three sort modes: the header unchanged, as many lines out as in, the body
// in the order that inserting each line one by one would give, and sorting
// the result again changes nothing (but for callsigns that their cut to 13
// characters left without a letter or digit). A run that stops names the first line
// that it cannot take. The body is prepared and sorted in tiny blocks by
// several workers, as many as the text's length picks.
#include <algorithm>
#include <list>
#include <string>
#include <string_view>
#include <vector>

#include "active_console.hpp"
#include "bounded_string.hpp"
#include "callsign_group.hpp"
#include "fuzz_check.hpp"
#include "fuzz_input.hpp"
#include "line_list.hpp"
#include "memory_console.hpp"
#include "memory_text.hpp"
#include "source_passes.hpp"
#include "text_lines_oracle.hpp"

namespace {

using Lines = std::vector<std::string>;

struct Passes {
  PassStop Stop;
  bool HeaderComplete = false;
  Lines Stored;
};

Passes RunPasses(const SorterSettings& settings, std::string_view text) {
  static MemoryConsole console;  // takes the running count
  UseConsole(console);
  SourceReading source;
  ReadFromMemory(source.File, text, 1 << 16);
  LineList lines;
  CreateLineList(lines);
  lines.Plan = {2 + static_cast<unsigned>(text.size() % 7), 1};
  Passes passes;
  passes.Stop = ReadHeader(settings, source, lines, passes.HeaderComplete);
  if (!passes.Stop && passes.HeaderComplete) passes.Stop = ReadBody(source, lines);
  WalkLines(lines, [&passes](std::string_view line) { passes.Stored.emplace_back(line); });
  return passes;
}

bool IsLetterOrDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

std::size_t KeyStart(const std::string& line) {
  std::size_t at = 0;
  while (at < line.size() && !IsLetterOrDigit(line[at])) ++at;
  return at;
}

// The body as inserting each line into a linked list gives it: the first word
// in capitals; behind the last line when its key is not below that line's,
// otherwise in front of the first line whose key is not below its own.
Lines InsertedOneByOne(const Lines& body) {
  std::list<std::pair<std::string, std::string>> list;  // key, text
  for (std::string text : body) {
    const std::size_t start = KeyStart(text);
    for (std::size_t at = start; at < text.size() && IsLetterOrDigit(text[at]); ++at)
      if (text[at] >= 'a' && text[at] <= 'z') text[at] = static_cast<char>(text[at] - 'a' + 'A');
    std::string key = text.substr(start);
    if (list.empty() || !(key < list.back().first)) {
      list.emplace_back(std::move(key), std::move(text));
      continue;
    }
    auto at = list.begin();
    while (at->first < key) ++at;
    list.emplace(at, std::move(key), std::move(text));
  }
  Lines lines;
  for (auto& entry : list) lines.push_back(entry.second);
  return lines;
}

// The number of header lines the settings take from `lines`, and whether the
// input goes on behind them.
std::size_t HeaderLength(const SorterSettings& settings, const Lines& lines, bool& complete) {
  switch (settings.SortMode) {
    case SorterMode::WholeFile: complete = true; return 0;
    case SorterMode::FromLine: {
      const std::size_t wanted = settings.StartLine > 0 ? static_cast<std::size_t>(settings.StartLine) : 0;
      complete = lines.size() > wanted;
      return std::min(wanted, lines.size());
    }
    case SorterMode::AfterWord:
      for (std::size_t index = 0; index < lines.size(); ++index) {
        const bool found = lines[index].empty() ? false : lines[index].find(settings.SearchWord) != std::string::npos;
        if (found) {
          complete = true;
          return index + 1;
        }
      }
      complete = false;
      return lines.size();
  }
  return 0;
}

// The message for the first line that ends the run, or nothing.
PassStop ExpectedStop(const std::vector<OracleLine>& lines, std::size_t headerLength, bool complete) {
  const std::size_t read = complete ? lines.size() : headerLength;
  for (std::size_t index = 0; index < read; ++index) {
    const std::string number = std::to_string(index + 1);
    if (lines[index].Length > kLineCapacity) return "Zeile " + number + " ist laenger als 255 Zeichen!";
    if (index < headerLength) continue;
    std::string line = lines[index].Kept;
    const GroupOutcome outcome = NormaliseCallsignGroup(line);
    if (outcome.Form == GroupOutcome::Kind::MissingClosingBracket)
      return "Fehlende Klammer-Zu in Zeile " + number + "!";
    if (outcome.Form == GroupOutcome::Kind::CallsignTooLong)
      return "Zu langes Rufzeichen \"" + outcome.Token + "\" in Zeile " + number + "!";
  }
  return std::nullopt;
}

// False when a callsign of the line's first group is marks alone: cutting a
// callsign to its first 13 characters leaves that when more than 12 marks
// stand before its first letter or digit, and sorting again drops it.
bool EveryCallsignHasLetterOrDigit(const std::string& line) {
  const std::size_t opening = line.find('(');
  if (opening == std::string::npos) return true;
  const std::size_t closing = line.find(')', opening);
  const std::string group = line.substr(opening + 1, closing - opening - 1);
  bool letterSeen = false;
  for (std::size_t at = 0; at <= group.size(); ++at) {
    if (at == group.size() || group[at] == ',') {
      if (!letterSeen && !group.empty()) return false;
      letterSeen = false;
    } else if (IsLetterOrDigit(group[at])) {
      letterSeen = true;
    }
  }
  return true;
}

std::string AsFile(const Lines& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput input(data, size);
  SorterSettings settings;
  settings.SortMode = static_cast<SorterMode>(input.Byte() % 3);
  if (settings.SortMode == SorterMode::FromLine) settings.StartLine = static_cast<std::int8_t>(input.Byte());
  if (settings.SortMode == SorterMode::AfterWord) settings.SearchWord = input.Take(input.Byte() % 8);
  const std::string text = input.Rest();

  const std::vector<OracleLine> oracle = OracleLines(text);
  Lines source;
  for (const OracleLine& line : oracle) source.push_back(line.Kept);
  bool complete = false;
  const std::size_t headerLength = HeaderLength(settings, source, complete);

  const Passes first = RunPasses(settings, text);
  FUZZ_CHECK(first.Stop == ExpectedStop(oracle, headerLength, complete));
  if (first.Stop) return 0;
  FUZZ_CHECK(first.HeaderComplete == complete);
  if (!complete) {
    FUZZ_CHECK(first.Stored == source);
    return 0;
  }

  FUZZ_CHECK(first.Stored.size() == source.size());
  const Lines header(source.begin(), source.begin() + static_cast<long>(headerLength));
  FUZZ_CHECK(Lines(first.Stored.begin(), first.Stored.begin() + static_cast<long>(headerLength)) == header);
  Lines normalised;
  for (std::size_t index = headerLength; index < source.size(); ++index) {
    std::string line = source[index];
    NormaliseCallsignGroup(line);
    normalised.push_back(line);
  }
  const Lines body(first.Stored.begin() + static_cast<long>(headerLength), first.Stored.end());
  for (std::size_t index = 1; index < body.size(); ++index) {
    const std::string& before = body[index - 1];
    const std::string& after = body[index];
    FUZZ_CHECK(before.substr(KeyStart(before)) <= after.substr(KeyStart(after)));
  }
  FUZZ_CHECK(body == InsertedOneByOne(normalised));

  const Passes second = RunPasses(settings, AsFile(first.Stored));
  FUZZ_CHECK(!second.Stop && second.HeaderComplete);
  if (std::all_of(body.begin(), body.end(), EveryCallsignHasLetterOrDigit)) FUZZ_CHECK(second.Stored == first.Stored);
  return 0;
}
