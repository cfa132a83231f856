#include "checker_oracle.hpp"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kLineCapacity = 255;
constexpr std::size_t kCallsignKeyLength = 8;
constexpr std::size_t kLocatorCapacity = 6;
constexpr std::size_t kCommentCapacity = 70;
constexpr int kExponentLimit = 63;
constexpr char kEndOfInput = 26;

struct StationRecord;

struct LinkEntry {
  StationRecord* Station = nullptr;  // stays empty when the callsign was rejected
  char LinkType = ' ';
};

struct StationRecord {
  int LineNo = 0;
  std::string Callsign;
  std::string Locator;
  std::int32_t Frequency = 0;
  int StationType = 0;
  int Radius = 0;
  std::vector<LinkEntry> LinkList;
  std::string Comment;
};

struct CheckerRun {
  std::string Console;
  std::string ErrorList;
  int CurrentLine = 0;
  int RecordCount = 0;
  int ErrorCount = 0;
  std::string PreviousCallsign;
  // std::string orders by unsigned character code with a prefix first, which is the index order; the map's nodes
  // never move, so a LinkEntry may keep a plain pointer to its station.
  std::map<std::string, StationRecord> Stations;
};

// The map file's lines as the checker sees them: the input stops at the first character 26, a line ends at a CR
// (taking a LF right after it along), a bare LF is an ordinary character, and only the first 255 characters of a
// line are kept.
std::vector<std::string> ReadMapLines(std::string_view bytes) {
  std::size_t stop = bytes.find(kEndOfInput);
  if (stop != std::string_view::npos) bytes = bytes.substr(0, stop);
  std::vector<std::string> lines;
  std::size_t position = 0;
  while (position < bytes.size()) {
    std::size_t lineEnd = bytes.find('\r', position);
    if (lineEnd == std::string_view::npos) lineEnd = bytes.size();
    std::string line(bytes.substr(position, lineEnd - position));
    if (line.size() > kLineCapacity) line.resize(kLineCapacity);
    lines.push_back(line);
    position = lineEnd + 1;
    if (position < bytes.size() && bytes[position] == '\n') ++position;
  }
  return lines;
}

std::string TrimBlanks(const std::string& text) {
  std::size_t first = 0;
  while (first < text.size() && text[first] == ' ') ++first;
  std::size_t last = text.size();
  while (last > first && text[last - 1] == ' ') --last;
  return text.substr(first, last - first);
}

std::string UpcaseText(std::string text) {
  for (char& character : text) {
    if (character >= 'a' && character <= 'z') character = static_cast<char>(character - 'a' + 'A');
  }
  return text;
}

bool IsDigit(char character) { return character >= '0' && character <= '9'; }

bool IsHexDigit(char character) {
  return IsDigit(character) || (character >= 'A' && character <= 'F') || (character >= 'a' && character <= 'f');
}

int HexDigitValue(char character) {
  if (IsDigit(character)) return character - '0';
  if (character >= 'A' && character <= 'F') return character - 'A' + 10;
  return character - 'a' + 10;
}

bool IsCheckCallsignChar(char character) { return IsDigit(character) || (character >= 'A' && character <= 'Z'); }

bool IsLinkTypeChar(char character) {
  return character == '!' || character == '#' || character == '$' || character == '%' || character == '&' ||
         character == '@';
}

bool InvalidCallsign(const std::string& text) {
  for (char character : text) {
    if (!IsCheckCallsignChar(character)) return true;
  }
  return false;
}

// A decimal number of a numeric field, or none when the text is not one. The value is the double nearest to the
// written decimal, which the C library's conversion gives once the text is in its plain form.
std::optional<double> ReadNumber(const std::string& text) {
  std::size_t index = 0;
  std::string sign;
  if (index < text.size() && (text[index] == '+' || text[index] == '-')) {
    if (text[index] == '-') sign = "-";
    ++index;
  }
  std::string wholeDigits;
  while (index < text.size() && IsDigit(text[index])) wholeDigits += text[index++];
  bool hasPoint = false;
  std::string fractionDigits;
  if (index < text.size() && text[index] == '.') {
    hasPoint = true;
    ++index;
    while (index < text.size() && IsDigit(text[index])) fractionDigits += text[index++];
  }
  if (wholeDigits.empty() && !hasPoint) return std::nullopt;

  int exponent = 0;
  if (index < text.size() && (text[index] == 'E' || text[index] == 'e')) {
    ++index;
    bool negative = false;
    if (index < text.size() && (text[index] == '+' || text[index] == '-')) {
      negative = text[index] == '-';
      ++index;
    }
    // Accumulation stops once past the limit, so that a long run of digits cannot overflow.
    int magnitude = 0;
    bool tooLarge = false;
    int digitCount = 0;
    if (index < text.size() && text[index] == '$') {
      ++index;
      while (index < text.size() && IsHexDigit(text[index])) {
        if (!tooLarge) magnitude = magnitude * 16 + HexDigitValue(text[index]);
        if (magnitude > kExponentLimit) tooLarge = true;
        ++index;
        ++digitCount;
      }
    } else {
      while (index < text.size() && IsDigit(text[index])) {
        if (!tooLarge) magnitude = magnitude * 10 + (text[index] - '0');
        if (magnitude > kExponentLimit) tooLarge = true;
        ++index;
        ++digitCount;
      }
    }
    if (digitCount == 0 || tooLarge) return std::nullopt;
    exponent = negative ? -magnitude : magnitude;
  }
  if (index != text.size()) return std::nullopt;

  std::string plain = sign + (wholeDigits.empty() ? "0" : wholeDigits) + "." +
                      (fractionDigits.empty() ? "0" : fractionDigits) + "e" + std::to_string(exponent);
  double value = std::strtod(plain.c_str(), nullptr);
  if (std::isinf(value)) return std::nullopt;
  return value;
}

std::string ErrorMessage(int code, const std::string& first, const std::string& second) {
  switch (code) {
    case 0: return "',' missing";
    case 1: return "Invalid callsign " + first;
    case 2: return "Locator too long";
    case 3: return "Type value error";
    case 4: return "Wrong type value " + first;
    case 5: return "Frequency value error";
    case 6: return "Radius value error";
    case 7: return "'(' missing";
    case 8: return "')' missing";
    case 9: return "Invalid Linklist callsign " + first;
    case 10: return "Comment too long";
    case 11: return first + ": not in " + second + "'s linklist";
    case 12: return first + ": wrong linktyp to " + second;
    case 13: return first + ": no entry";
    case 14: return first + ": double entry";
    default: return "Unknown error";
  }
}

void WriteError(CheckerRun& run, int code, const std::string& first, const std::string& second) {
  ++run.ErrorCount;
  std::string number = std::to_string(run.CurrentLine);
  if (number.size() < 4) number.insert(0, 4 - number.size(), ' ');
  run.ErrorList += number + ": " + ErrorMessage(code, first, second) + "\r\n";
}

StationRecord& FindOrAddStation(CheckerRun& run, const std::string& callsign) {
  std::string key = callsign.substr(0, kCallsignKeyLength);
  StationRecord& station = run.Stations[key];
  station.Callsign = key;
  return station;
}

// The 1-based position of the first `wanted` in `text`, 0 when there is none: the separator tests compare it with 2.
std::size_t PositionOf(const std::string& text, char wanted) {
  std::size_t found = text.find(wanted);
  return found == std::string::npos ? 0 : found + 1;
}

// The field before the separator at 1-based `position`, trimmed; the remaining text loses it and the separator.
std::string CutField(std::string& remaining, std::size_t position) {
  std::string field = TrimBlanks(remaining.substr(0, position - 1));
  remaining.erase(0, position);
  return field;
}

// Cuts the next of the first five fields, or reports the missing ',' and gives none.
std::optional<std::string> CutLeadingField(CheckerRun& run, std::string& remaining) {
  std::size_t position = PositionOf(remaining, ',');
  if (position < 2) {
    WriteError(run, 0, "", "");
    return std::nullopt;
  }
  return CutField(remaining, position);
}

void ParseRecord(CheckerRun& run, const std::string& line) {
  std::string remaining = line;

  std::optional<std::string> callsign = CutLeadingField(run, remaining);
  if (!callsign) return;
  std::string callsignField = UpcaseText(*callsign);
  if (InvalidCallsign(callsignField)) return WriteError(run, 1, callsignField, "");

  StationRecord& station = FindOrAddStation(run, callsignField);
  // A double entry is told but the line is still checked to its end.
  if (station.Callsign == run.PreviousCallsign) WriteError(run, 14, callsignField, "");
  run.PreviousCallsign = station.Callsign;
  station.LineNo = run.CurrentLine;

  std::optional<std::string> locator = CutLeadingField(run, remaining);
  if (!locator) return;
  if (locator->size() > kLocatorCapacity) return WriteError(run, 2, "", "");
  station.Locator = *locator;

  std::optional<std::string> type = CutLeadingField(run, remaining);
  if (!type) return;
  std::optional<double> typeValue = ReadNumber(*type);
  if (!typeValue) return WriteError(run, 3, "", "");
  if (*typeValue < 1 || *typeValue > 3) return WriteError(run, 4, *type, "");
  station.StationType = static_cast<int>(std::trunc(*typeValue));

  std::optional<std::string> frequency = CutLeadingField(run, remaining);
  if (!frequency) return;
  if (frequency->empty()) {
    station.Frequency = 0;
  } else {
    std::optional<double> frequencyValue = ReadNumber(*frequency);
    if (!frequencyValue) return WriteError(run, 5, "", "");
    double scaled = std::trunc(*frequencyValue * 1000);
    // A value the 32-bit field cannot hold is no frequency either.
    if (scaled < std::numeric_limits<std::int32_t>::min() || scaled > std::numeric_limits<std::int32_t>::max())
      return WriteError(run, 5, "", "");
    station.Frequency = static_cast<std::int32_t>(scaled);
  }

  std::optional<std::string> radius = CutLeadingField(run, remaining);
  if (!radius) return;
  if (radius->empty()) {
    station.Radius = 0;
  } else {
    std::optional<double> radiusValue = ReadNumber(*radius);
    if (!radiusValue) return WriteError(run, 6, "", "");
    double truncated = std::trunc(*radiusValue);
    if (truncated < 0 || truncated > 65535) return WriteError(run, 6, "", "");
    station.Radius = static_cast<int>(truncated);
  }

  remaining = TrimBlanks(remaining);
  if (remaining.empty() || remaining[0] != '(') return WriteError(run, 7, "", "");
  remaining.erase(0, 1);

  std::size_t closing = PositionOf(remaining, ')');
  if (closing == 0) return WriteError(run, 8, "", "");
  std::string links = CutField(remaining, closing) + ",";

  // An empty element (a ',' at the front of what is left) ends the list; the ',' added above ends it after the
  // last element.
  while (PositionOf(links, ',') >= 2) {
    station.LinkList.push_back(LinkEntry{});
    LinkEntry& entry = station.LinkList.back();
    std::size_t comma = PositionOf(links, ',');
    std::string element = UpcaseText(TrimBlanks(links.substr(0, comma - 1)));
    links.erase(0, comma);
    if (!element.empty() && IsLinkTypeChar(element.back())) {
      entry.LinkType = element.back();
      element.pop_back();
    } else {
      entry.LinkType = ' ';
    }
    if (InvalidCallsign(element)) return WriteError(run, 9, element, "");
    entry.Station = &FindOrAddStation(run, element);
  }

  // Unlike the first five fields, a ',' right after the ')' is fine.
  std::size_t commentStart = PositionOf(remaining, ',');
  if (commentStart == 0) return WriteError(run, 0, "", "");
  std::string comment = TrimBlanks(remaining.substr(commentStart));
  if (comment.size() > kCommentCapacity) return WriteError(run, 10, "", "");
  station.Comment = comment;
}

void CheckLinkLists(CheckerRun& run) {
  for (auto& [callsign, station] : run.Stations) {
    run.CurrentLine = station.LineNo;
    if (station.LineNo == 0) {
      WriteError(run, 13, station.Callsign, "");
      continue;
    }
    for (const LinkEntry& link : station.LinkList) {
      const StationRecord& partner = *link.Station;
      // A partner without a line of its own is reported once, by itself.
      if (partner.LineNo == 0) continue;
      const LinkEntry* back = nullptr;
      for (const LinkEntry& candidate : partner.LinkList) {
        if (candidate.Station == &station) {
          back = &candidate;
          break;
        }
      }
      if (back == nullptr) {
        WriteError(run, 11, station.Callsign, partner.Callsign);
      } else if (back->LinkType != link.LinkType) {
        WriteError(run, 12, station.Callsign, partner.Callsign);
      }
    }
  }
}

}  // namespace

CheckerOracleResult OracleCheck(std::string_view mapBytes, std::string_view inputName, std::string_view errorListName) {
  CheckerRun run;
  std::string input(inputName);
  std::string errorList(errorListName);

  run.ErrorList = "General error list for " + input + "\r\n\r\n";
  run.Console += "Processing " + input + "\n";
  for (const std::string& read : ReadMapLines(mapBytes)) {
    ++run.CurrentLine;
    run.Console += std::to_string(run.CurrentLine) + "\r";
    std::string line = TrimBlanks(read);
    if (!line.empty() && line[0] == '#') line.erase(0, 1);
    ++run.RecordCount;
    ParseRecord(run, line);
  }
  run.Console += std::to_string(run.RecordCount) + " records in " + std::to_string(run.CurrentLine) + " lines" + "\n";

  CheckerOracleResult result;
  if (run.ErrorCount > 0) {
    run.Console += std::to_string(run.ErrorCount) + " errors found\n";
  } else {
    result.LinksChecked = true;
    run.ErrorList = "Linklist error list for " + input + "\r\n\r\n";
    CheckLinkLists(run);
    if (run.ErrorCount > 0) run.Console += std::to_string(run.ErrorCount) + " linklist errors found\n";
  }
  if (run.ErrorCount > 0) {
    run.Console += "  (See " + errorList + " for Details)\n";
  } else {
    run.Console += "No errors found\n";
  }

  result.Console = run.Console;
  result.ErrorList = run.ErrorList;
  result.ErrorCount = run.ErrorCount;
  return result;
}
