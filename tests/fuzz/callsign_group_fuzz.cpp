// The callsign-group normaliser on an arbitrary line against the group rules
// worked out here: the callsigns are the runs of letters, digits and marks
// that hold a letter or digit, each upper-cased and cut to 13 characters,
// sorted and joined with commas; a run of more than 8 letters and digits
// stops the line. The result holds only callsigns (at most 13 characters of
// letters, digits and marks) and commas between the brackets, sorted, and
// normalising it again changes nothing.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "bounded_string.hpp"
#include "callsign_group.hpp"
#include "fuzz_check.hpp"
#include "fuzz_input.hpp"

namespace {

bool IsLetterOrDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsMark(char c) { return std::string_view("!#$%&-/@").find(c) != std::string_view::npos; }
bool InCallsign(char c) { return IsLetterOrDigit(c) || IsMark(c); }

std::string Upcased(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

// Character by character by unsigned code, a prefix first.
bool ByCharacterCode(const std::string& a, const std::string& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
  });
}

struct Expectation {
  GroupOutcome::Kind Kind = GroupOutcome::Kind::Normalised;
  std::string Line;   // Normalised: the rewritten line
  std::string Token;  // CallsignTooLong: the run as written, at most 30 characters
};

Expectation Expected(const std::string& line) {
  const std::size_t opening = line.find('(');
  if (opening == std::string::npos) return {GroupOutcome::Kind::Normalised, line, {}};
  const std::size_t closing = line.find(')', opening);
  if (closing == std::string::npos) return {GroupOutcome::Kind::MissingClosingBracket, line, {}};

  std::vector<std::string> calls;
  const std::string group = line.substr(opening + 1, closing - opening - 1);
  for (std::size_t at = 0; at < group.size();) {
    std::size_t end = at;
    while (end < group.size() && InCallsign(group[end])) ++end;
    const std::string run = group.substr(at, end - at);
    const auto letters = std::count_if(run.begin(), run.end(), IsLetterOrDigit);
    if (letters > 8) return {GroupOutcome::Kind::CallsignTooLong, line, run.substr(0, 30)};
    if (letters > 0) calls.push_back(Upcased(run.substr(0, 13)));
    at = std::max(end, at + 1);
  }
  std::sort(calls.begin(), calls.end(), ByCharacterCode);
  std::string joined;
  for (const std::string& call : calls) joined += (joined.empty() ? "" : ",") + call;
  return {GroupOutcome::Kind::Normalised, line.substr(0, opening + 1) + joined + line.substr(closing), {}};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput input(data, size);
  // A line as read holds at most 255 characters.
  const std::string original = input.Take(kLineCapacity);

  std::string line = original;
  const GroupOutcome outcome = NormaliseCallsignGroup(line);
  const Expectation expected = Expected(original);
  FUZZ_CHECK(outcome.Form == expected.Kind);
  FUZZ_CHECK(line == expected.Line);
  FUZZ_CHECK(outcome.Token == expected.Token);
  if (outcome.Form != GroupOutcome::Kind::Normalised) return 0;

  FUZZ_CHECK(line.size() <= original.size());
  bool everyCallHasLetterOrDigit = true;
  const std::size_t opening = line.find('(');
  if (opening != std::string::npos) {
    const std::size_t closing = line.find(')', opening);
    std::vector<std::string> calls;
    const std::string group = line.substr(opening + 1, closing - opening - 1);
    for (std::size_t at = 0; !group.empty() && at <= group.size();) {
      const std::size_t comma = std::min(group.find(',', at), group.size());
      calls.push_back(group.substr(at, comma - at));
      at = comma + 1;
    }
    for (const std::string& call : calls) {
      FUZZ_CHECK(!call.empty() && call.size() <= 13);
      FUZZ_CHECK(
          std::all_of(call.begin(), call.end(), [](char c) { return InCallsign(c) && !(c >= 'a' && c <= 'z'); }));
      if (std::none_of(call.begin(), call.end(), IsLetterOrDigit)) everyCallHasLetterOrDigit = false;
    }
    FUZZ_CHECK(std::is_sorted(calls.begin(), calls.end(), ByCharacterCode));
  }

  std::string again = line;
  FUZZ_CHECK(NormaliseCallsignGroup(again).Form == GroupOutcome::Kind::Normalised);
  FUZZ_CHECK(again == Expected(line).Line);
  // Cutting a callsign to its first 13 characters can leave only marks (more
  // than 12 of them before its first letter or digit); normalising again drops
  // those. Apart from that, it changes nothing.
  if (everyCallHasLetterOrDigit) FUZZ_CHECK(again == line);
  return 0;
}
