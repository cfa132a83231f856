#include "sorter_oracle.hpp"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr std::size_t kLineCapacity = 255;
constexpr std::size_t kTokenCapacity = 30;
constexpr std::size_t kCallsignCapacity = 13;
constexpr int kCallsignCharLimit = 8;
constexpr char kEndOfInput = 26;

enum class SortMode { WholeFile, FromLine, AfterWord };

struct SorterSettings {
  std::string SourceName;
  std::string TargetName;
  SortMode Mode = SortMode::WholeFile;
  std::int32_t StartLine = 0;
  std::string SearchWord;
};

// The source as read line by line; a line keeps all its characters, so that an overlong one can be told.
struct SourceFile {
  std::vector<std::string> Lines;
  std::string Rest;  // from the first character 26 on: never read, written back behind the sorted lines
  std::size_t NextLine = 0;
};

struct LineNode {
  std::size_t KeyStart = 0;  // 0-based; the text's length when the line has no letter or digit
  std::string Text;
};

// The whole list in write order; the first AnchorCount nodes are the header and are never compared.
struct LineList {
  std::vector<LineNode> Nodes;
  std::size_t AnchorCount = 0;
};

bool IsCallsignChar(char character) {
  return (character >= '0' && character <= '9') || (character >= 'A' && character <= 'Z') ||
         (character >= 'a' && character <= 'z');
}

bool IsCallsignMarkChar(char character) {
  return character == '!' || character == '#' || character == '$' || character == '%' || character == '&' ||
         character == '-' || character == '/' || character == '@';
}

char Upcase(char character) {
  return character >= 'a' && character <= 'z' ? static_cast<char>(character - 'a' + 'A') : character;
}

// The input stops at the first character 26; a CR ends a line and takes a LF right after it along, while a bare LF
// is an ordinary character.
SourceFile OpenSource(std::string_view bytes) {
  SourceFile source;
  std::size_t stop = bytes.find(kEndOfInput);
  if (stop != std::string_view::npos) {
    source.Rest = std::string(bytes.substr(stop));
    bytes = bytes.substr(0, stop);
  }
  std::size_t position = 0;
  while (position < bytes.size()) {
    std::size_t lineEnd = bytes.find('\r', position);
    if (lineEnd == std::string_view::npos) lineEnd = bytes.size();
    source.Lines.emplace_back(bytes.substr(position, lineEnd - position));
    position = lineEnd + 1;
    if (position < bytes.size() && bytes[position] == '\n') ++position;
  }
  return source;
}

bool AtEnd(const SourceFile& source) { return source.NextLine >= source.Lines.size(); }

std::string ReadLine(SourceFile& source) { return source.Lines[source.NextLine++]; }

// The whole-number conversion of a start field: optional blanks, an optional sign, then decimal digits that fit a
// signed 32-bit value or '$' and hexadecimal digits that fit 32 bits as a two's-complement pattern.
std::optional<std::int32_t> ConvertWholeNumber(const std::string& text) {
  std::size_t index = 0;
  while (index < text.size() && text[index] == ' ') ++index;
  bool negative = false;
  if (index < text.size() && (text[index] == '+' || text[index] == '-')) {
    negative = text[index] == '-';
    ++index;
  }
  std::uint64_t magnitude = 0;
  std::size_t digitCount = 0;
  if (index < text.size() && text[index] == '$') {
    ++index;
    while (index < text.size()) {
      char character = text[index];
      int digit = -1;
      if (character >= '0' && character <= '9') digit = character - '0';
      if (character >= 'A' && character <= 'F') digit = character - 'A' + 10;
      if (character >= 'a' && character <= 'f') digit = character - 'a' + 10;
      if (digit < 0) break;
      magnitude = magnitude * 16 + static_cast<std::uint64_t>(digit);
      // Leading zeros are harmless; once past the limit no digit can bring the value back.
      if (magnitude > 0xFFFFFFFFu) return std::nullopt;
      ++index;
      ++digitCount;
    }
  } else {
    while (index < text.size() && text[index] >= '0' && text[index] <= '9') {
      magnitude = magnitude * 10 + static_cast<std::uint64_t>(text[index] - '0');
      if (magnitude > 2147483647u) return std::nullopt;
      ++index;
      ++digitCount;
    }
  }
  if (digitCount == 0 || index != text.size()) return std::nullopt;
  // The sign applies to the 32-bit pattern, wrapping as a 32-bit negation does.
  std::uint32_t pattern = static_cast<std::uint32_t>(magnitude);
  if (negative) pattern = 0u - pattern;
  return static_cast<std::int32_t>(pattern);
}

bool IsQuoted(const std::string& text) { return !text.empty() && text.front() == '"' && text.back() == '"'; }

enum class StartField { Numeric, Quoted, Neither };

StartField TakeStartField(SorterSettings& settings, const std::string& argument) {
  settings.SearchWord = argument;
  if (std::optional<std::int32_t> value = ConvertWholeNumber(argument)) {
    settings.StartLine = *value;
    return StartField::Numeric;
  }
  if (IsQuoted(argument)) {
    settings.SearchWord = argument.size() >= 2 ? argument.substr(1, argument.size() - 2) : "";
    return StartField::Quoted;
  }
  return StartField::Neither;
}

// Fills the settings from the arguments; false when the run ends in the help text instead.
bool ParseCommandLine(SorterSettings& settings, const std::vector<std::string>& arguments) {
  settings.SourceName = arguments[0];
  if (!arguments[0].empty() && arguments[0][0] == '?') return false;
  settings.TargetName = settings.SourceName;
  if (arguments.size() == 1) {
    settings.Mode = SortMode::WholeFile;
    return true;
  }
  if (arguments.size() == 2) {
    switch (TakeStartField(settings, arguments[1])) {
      case StartField::Numeric: settings.Mode = SortMode::FromLine; break;
      case StartField::Quoted: settings.Mode = SortMode::AfterWord; break;
      case StartField::Neither:
        settings.TargetName = arguments[1];
        settings.Mode = SortMode::WholeFile;
        break;
    }
    return true;
  }
  if (arguments.size() == 3) {
    settings.TargetName = arguments[1];
    switch (TakeStartField(settings, arguments[2])) {
      case StartField::Numeric: settings.Mode = SortMode::FromLine; return true;
      case StartField::Quoted: settings.Mode = SortMode::AfterWord; return true;
      case StartField::Neither: return false;
    }
  }
  return false;
}

std::size_t FindKeyStart(const std::string& text) {
  std::size_t position = 0;
  while (position < text.size() && !IsCallsignChar(text[position])) ++position;
  return position;
}

// std::string compares by unsigned character code with a prefix first, which is the key order.
std::string KeyOf(const LineNode& node) { return node.Text.substr(node.KeyStart); }

void AppendLine(LineList& list, const std::string& line) { list.Nodes.push_back(LineNode{FindKeyStart(line), line}); }

void InsertLineOrdered(LineList& list, const std::string& line) {
  std::string copy = line;
  std::size_t keyStart = FindKeyStart(copy);
  for (std::size_t position = keyStart; position < copy.size() && IsCallsignChar(copy[position]); ++position) {
    copy[position] = Upcase(copy[position]);
  }
  std::string key = copy.substr(keyStart);

  // Input already in order costs one comparison with the tail and no walk.
  bool bodyEmpty = list.Nodes.size() == list.AnchorCount;
  if (bodyEmpty || !(KeyOf(list.Nodes.back()) > key)) {
    AppendLine(list, copy);
    return;
  }
  std::size_t stop = list.AnchorCount;
  while (KeyOf(list.Nodes[stop]) < key) ++stop;
  list.Nodes.insert(list.Nodes.begin() + static_cast<std::ptrdiff_t>(stop), LineNode{keyStart, copy});
}

// Rewrites the first bracketed group of a body line in place. False when the run ends with a message instead,
// which is then on the console.
bool NormaliseCallsignGroup(std::string& line, int linesRead, std::string& console) {
  std::size_t open = line.find('(');
  if (open == std::string::npos) return true;
  std::string afterOpen = line.substr(open + 1);
  std::size_t close = afterOpen.find(')');
  if (close == std::string::npos) {
    console += "Fehlende Klammer-Zu in Zeile " + std::to_string(linesRead) + "!\n";
    return false;
  }
  std::string group = afterOpen.substr(0, close);

  std::vector<std::string> calls;
  while (!group.empty()) {
    std::size_t runLength = 0;
    int callsignChars = 0;
    while (runLength < group.size() && (IsCallsignChar(group[runLength]) || IsCallsignMarkChar(group[runLength]))) {
      if (IsCallsignChar(group[runLength])) ++callsignChars;
      ++runLength;
    }
    std::string token = group.substr(0, std::min(runLength, kTokenCapacity));
    if (callsignChars == 0) {
      // Separators, and runs of marks alone, go one character at a time.
      group.erase(0, 1);
      continue;
    }
    if (callsignChars > kCallsignCharLimit) {
      console += "Zu langes Rufzeichen \"" + token + "\" in Zeile " + std::to_string(linesRead) + "!\n";
      return false;
    }
    calls.push_back(token.substr(0, kCallsignCapacity));
    group.erase(0, std::min(runLength + 1, group.size()));
  }
  for (std::string& call : calls) {
    for (char& character : call) character = Upcase(character);
  }

  bool exchanged = true;
  while (exchanged) {
    exchanged = false;
    for (std::size_t index = 1; index < calls.size(); ++index) {
      if (calls[index - 1] > calls[index]) {
        std::swap(calls[index - 1], calls[index]);
        exchanged = true;
      }
    }
  }
  std::string joined;
  for (std::size_t index = 0; index < calls.size(); ++index) {
    if (index > 0) joined += ",";
    joined += calls[index];
  }

  line = line.substr(0, open + 1) + joined + afterOpen.substr(close);
  if (line.size() > kLineCapacity) line.resize(kLineCapacity);
  return true;
}

void ShowCount(std::string& console, int linesRead) { console += std::to_string(linesRead) + "\r"; }

// An overlong line ends the run as soon as it is read, before it is counted.
bool RefuseOverlongLine(const std::string& line, int linesRead, std::string& console) {
  if (line.size() <= kLineCapacity) return false;
  console += "Zeile " + std::to_string(linesRead + 1) + " ist laenger als 255 Zeichen!\n";
  return true;
}

std::string WrittenLines(const LineList& list) {
  std::string bytes;
  for (const LineNode& node : list.Nodes) bytes += node.Text + "\r\n";
  return bytes;
}

}  // namespace

SorterOracleResult OracleSort(const std::vector<std::string>& arguments, std::string_view sourceBytes) {
  SorterOracleResult result;
  result.Console = "KELDORAN written by ZANDO (QZ0QQQ)\n";
  SorterSettings settings;
  if (!ParseCommandLine(settings, arguments)) {
    result.ShowsHelp = true;
    return result;
  }
  SourceFile source = OpenSource(sourceBytes);

  LineList list;
  int linesRead = 0;
  bool headerComplete = true;
  if (settings.Mode == SortMode::FromLine) {
    while (linesRead < settings.StartLine && !AtEnd(source)) {
      std::string line = ReadLine(source);
      if (RefuseOverlongLine(line, linesRead, result.Console)) return result;
      AppendLine(list, line);
      ++linesRead;
      ShowCount(result.Console, linesRead);
    }
    headerComplete = !AtEnd(source);
  } else if (settings.Mode == SortMode::AfterWord) {
    bool found = false;
    while (!found && !AtEnd(source)) {
      std::string line = ReadLine(source);
      if (RefuseOverlongLine(line, linesRead, result.Console)) return result;
      AppendLine(list, line);
      // The empty word is in every line but the empty one.
      if (!line.empty() && line.find(settings.SearchWord) != std::string::npos) found = true;
      ++linesRead;
      ShowCount(result.Console, linesRead);
    }
    headerComplete = found;
  }
  list.AnchorCount = list.Nodes.size();

  if (!headerComplete) {
    if (settings.TargetName == settings.SourceName) return result;
    result.Console += "Keine Veraenderung vorgenommen!\n";
    result.Console += "Datei trotzdem abspeichern? ";
    result.AsksToSaveAnyway = true;
    return result;
  }

  while (!AtEnd(source)) {
    std::string line = ReadLine(source);
    if (RefuseOverlongLine(line, linesRead, result.Console)) return result;
    ++linesRead;
    ShowCount(result.Console, linesRead);
    if (!NormaliseCallsignGroup(line, linesRead, result.Console)) return result;
    InsertLineOrdered(list, line);
  }
  result.Target = WrittenLines(list) + source.Rest;
  return result;
}
