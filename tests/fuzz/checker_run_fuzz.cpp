// The whole checker on an arbitrary map file. The file and its error list
// live in a scratch folder on a memory file system (/dev/shm, else /tmp),
// since the run reads and writes them by name; standard output goes to a
// memory file. The error list is well formed: its header, an empty line,
// then lines of a right-aligned number, ": " and a message of the table; its
// number of fault lines is the count on standard output; and standard output
// holds the lines the run allows, the line counts those of the file. The
// error list is, byte for byte, the one that parsing the records line by line
// into a station index and checking its link lists gives, and the one that
// the two phases give in tiny blocks on several workers.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "checker_run.hpp"
#include "error_list.hpp"
#include "fuzz_check.hpp"
#include "fuzz_scratch_folder.hpp"
#include "link_check.hpp"
#include "map_check.hpp"
#include "memory_text.hpp"
#include "record_line.hpp"
#include "record_parser.hpp"
#include "standard_output.hpp"
#include "station_index.hpp"
#include "text_file.hpp"
#include "text_lines.hpp"
#include "text_lines_oracle.hpp"
#include "work_blocks.hpp"

namespace {

const std::string& ScratchFolder() { return FuzzScratchFolder("velcheck-fuzz"); }

std::string ReadWhole(const std::string& name) {
  std::ifstream file(name, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Runs the checker on MAP.TXT in the scratch folder and returns what it wrote
// on standard output. The current folder is the fuzzer's again afterwards.
std::string RunOnMapFile() {
  static const int kCaptured = ::memfd_create("velcheck-stdout", 0);
  FUZZ_CHECK(kCaptured >= 0);
  FUZZ_CHECK(::ftruncate(kCaptured, 0) == 0);
  std::fflush(stdout);
  const int savedOutput = ::dup(1);
  const int savedFolder = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  FUZZ_CHECK(savedOutput >= 0 && savedFolder >= 0);
  FUZZ_CHECK(::dup2(kCaptured, 1) == 1);
  FUZZ_CHECK(::chdir(ScratchFolder().c_str()) == 0);
  const int code = RunChecker("MAP.TXT");
  FlushOut();
  FUZZ_CHECK(::fchdir(savedFolder) == 0);
  FUZZ_CHECK(::dup2(savedOutput, 1) == 1);
  ::close(savedFolder);
  ::close(savedOutput);
  FUZZ_CHECK(code == 0);

  std::string output(static_cast<std::size_t>(::lseek(kCaptured, 0, SEEK_END)), '\0');
  FUZZ_CHECK(::pread(kCaptured, output.data(), output.size(), 0) == static_cast<ssize_t>(output.size()));
  ::lseek(kCaptured, 0, SEEK_SET);
  return output;
}

std::vector<std::string> SplitCrLf(std::string_view text) {
  std::vector<std::string> lines;
  while (!text.empty()) {
    const std::size_t end = text.find("\r\n");
    FUZZ_CHECK(end != std::string_view::npos);  // every line ends with CR LF
    lines.emplace_back(text.substr(0, end));
    text.remove_prefix(end + 2);
  }
  return lines;
}

constexpr std::string_view kRecordsHeader = "General error list for MAP.TXT";
constexpr std::string_view kLinksHeader = "Linklist error list for MAP.TXT";

// The error list that `records` then, when they found no fault, `links` write
// under the run's headers into `name` in the scratch folder.
template <typename Records, typename Links>
std::string ErrorListOf(const std::string& name, Records records, Links links) {
  const std::string path = ScratchFolder() + "/" + name;
  ErrorList errors;
  StartErrorList(errors, path, kRecordsHeader);
  records(errors);
  FinishErrorList(errors);
  if (errors.ErrorCount == 0) {
    StartErrorList(errors, path, kLinksHeader);
    links(errors);
    FinishErrorList(errors);
  }
  return ReadWhole(path);
}

// Each line read and parsed on its own into a station index.
std::string LineByLineErrorList(const std::string& text) {
  StationIndex index;
  return ErrorListOf(
      "ONE.ERR",
      [&](ErrorList& errors) {
        TextReader input;
        ReadFromMemory(input, text, 1 << 16);
        ParserState parser;
        std::string line;
        while (!AtEndOfText(input)) {
          ++errors.CurrentLine;
          ReadTextLine(input, line);
          ParseRecord(RecordLine(line), parser, index, errors);
        }
      },
      [&](ErrorList& errors) { CheckLinkLists(index, errors); });
}

// The text read whole, its lines shown in order, both phases under `plan`.
std::string BlockWiseErrorList(const std::string& text, const WorkPlan& plan) {
  MapLinks links;
  return ErrorListOf(
      "BLOCKS.ERR",
      [&](ErrorList& errors) {
        TextReader input;
        ReadFromMemory(input, text, 1 << 16);
        WholeText whole = ReadRestOfText(plan, input);
        std::int32_t shown = 0;
        CheckRecordLines(plan, whole, errors, links,
                         [&shown](std::int32_t first, std::int32_t last, std::string_view counts) {
                           FUZZ_CHECK(first == shown + 1 && last >= first);
                           FUZZ_CHECK(counts.starts_with(std::to_string(first) + "\r") &&
                                      counts.ends_with(std::to_string(last) + "\r"));
                           shown = last;
                         });
        FUZZ_CHECK(shown == errors.CurrentLine);
      },
      [&](ErrorList& errors) { CheckMapLinks(plan, links, errors); });
}

bool StartsWith(std::string_view text, std::string_view start) { return text.substr(0, start.size()) == start; }
bool EndsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}
bool OnlyOf(std::string_view text, std::string_view members) {
  return text.find_first_not_of(members) == std::string_view::npos;
}

constexpr std::string_view kCallsignChars = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr std::string_view kSmallLetters = "abcdefghijklmnopqrstuvwxyz";

bool IsStationCallsign(std::string_view text) { return text.size() <= 8 && OnlyOf(text, kCallsignChars); }
bool HasSmallLetter(std::string_view text) { return text.find_first_of(kSmallLetters) != std::string_view::npos; }

// A rejected callsign: upper-cased, holding a character that a callsign may
// not hold, no ',' (which would have ended it) and no leading blank. A link's
// callsign may end with the blank that stood before its link-type mark.
bool IsRejectedCallsign(std::string_view text, bool isLink) {
  if (OnlyOf(text, kCallsignChars) || HasSmallLetter(text) || text.front() == ' ') return false;
  if (text.find(',') != std::string_view::npos) return false;
  return isLink ? text.find(')') == std::string_view::npos : text.back() != ' ';
}

enum class Phase { Records, Links };

struct Fault {
  long Line;
  bool DoubleEntry;
};

// True when `message` is one the phase's table gives.
bool IsMessageOf(Phase phase, std::string_view message, long line) {
  if (phase == Phase::Records) {
    for (std::string_view fixed : {"',' missing", "Locator too long", "Type value error", "Frequency value error",
                                   "Radius value error", "'(' missing", "')' missing", "Comment too long"})
      if (message == fixed) return true;
    if (StartsWith(message, "Invalid callsign ")) return IsRejectedCallsign(message.substr(17), false);
    if (StartsWith(message, "Invalid Linklist callsign ")) return IsRejectedCallsign(message.substr(26), true);
    if (StartsWith(message, "Wrong type value ")) {
      const std::string_view type = message.substr(17);
      return !type.empty() && type.find(',') == std::string_view::npos && type.front() != ' ' && type.back() != ' ';
    }
    if (EndsWith(message, ": double entry")) {
      const std::string_view callsign = message.substr(0, message.size() - 14);
      // Empty too: a blank callsign field on the first line meets the empty previous callsign.
      return OnlyOf(callsign, kCallsignChars);
    }
    return false;
  }
  if (EndsWith(message, ": no entry")) return line == 0 && IsStationCallsign(message.substr(0, message.size() - 10));
  if (line < 1) return false;
  for (std::string_view between : {": not in ", ": wrong linktyp to "}) {
    const std::size_t at = message.find(between);
    if (at == std::string_view::npos) continue;
    std::string_view other = message.substr(at + between.size());
    if (between == ": not in ") {
      if (!EndsWith(other, "'s linklist")) return false;
      other.remove_suffix(11);
    }
    return IsStationCallsign(message.substr(0, at)) && IsStationCallsign(other);
  }
  return false;
}

// The line number before ": ": right-aligned in four characters, or wider and
// then without blanks.
long LineNumberOf(std::string_view fault, std::string_view& message) {
  const std::size_t colon = fault.find(": ");
  FUZZ_CHECK(colon != std::string_view::npos && colon >= 4);
  const std::string_view number = fault.substr(0, colon);
  const std::size_t digits = number.find_first_not_of(' ');
  FUZZ_CHECK(digits != std::string_view::npos && (digits == 0 || colon == 4));
  FUZZ_CHECK(OnlyOf(number.substr(digits), "0123456789"));
  FUZZ_CHECK(number.substr(digits) == "0" || number[digits] != '0');
  message = fault.substr(colon + 2);
  return std::stol(std::string(number.substr(digits)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  {
    std::ofstream map(ScratchFolder() + "/MAP.TXT", std::ios::binary | std::ios::trunc);
    map << text;
  }
  const std::string output = RunOnMapFile();
  const std::string errorList = ReadWhole(ScratchFolder() + "/MAP.ERR");
  FUZZ_CHECK(errorList == LineByLineErrorList(text));
  FUZZ_CHECK(errorList == BlockWiseErrorList(text, {2 + static_cast<unsigned>(size % 7), 1}));
  const std::vector<std::string> list = SplitCrLf(errorList);
  const long lineCount = static_cast<long>(OracleLines(text).size());

  FUZZ_CHECK(list.size() >= 2 && list[1].empty());
  const Phase phase = list[0] == kRecordsHeader ? Phase::Records : Phase::Links;
  FUZZ_CHECK(phase == Phase::Records || list[0] == kLinksHeader);
  std::vector<Fault> faults;
  for (std::size_t index = 2; index < list.size(); ++index) {
    std::string_view message;
    const long line = LineNumberOf(list[index], message);
    FUZZ_CHECK(line >= 0 && line <= lineCount);
    FUZZ_CHECK(IsMessageOf(phase, message, line));
    faults.push_back({line, phase == Phase::Records && EndsWith(message, ": double entry")});
  }
  if (phase == Phase::Records) {
    FUZZ_CHECK(!faults.empty());
    // In line order, at most two lines a record, and then the double entry first.
    for (std::size_t index = 0; index < faults.size(); ++index) {
      FUZZ_CHECK(faults[index].Line >= 1);
      if (index == 0) continue;
      const Fault& before = faults[index - 1];
      FUZZ_CHECK(before.Line <= faults[index].Line);
      if (before.Line == faults[index].Line) {
        FUZZ_CHECK(before.DoubleEntry && !faults[index].DoubleEntry);
        FUZZ_CHECK(index < 2 || faults[index - 2].Line != before.Line);
      }
    }
  }

  std::string expected = "Processing MAP.TXT\n";
  for (long line = 1; line <= lineCount; ++line) expected += std::to_string(line) + "\r";
  expected += std::to_string(lineCount) + " records in " + std::to_string(lineCount) + " lines\n";
  const std::string count = std::to_string(faults.size());
  if (phase == Phase::Records)
    expected += count + " errors found\n  (See MAP.ERR for Details)\n";
  else if (!faults.empty())
    expected += count + " linklist errors found\n  (See MAP.ERR for Details)\n";
  else
    expected += "No errors found\n";
  FUZZ_CHECK(output == expected);
  return 0;
}
