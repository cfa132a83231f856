#include "callsign_group.hpp"

#include <algorithm>
#include <array>
#include <cstdint>

#include "bounded_string.hpp"
#include "char_sets.hpp"
#include "upcase.hpp"

namespace {

// What a character is to a callsign, by a single lookup.
enum class CharKind : std::uint8_t { Separator, Mark, LetterOrDigit };
const std::array<CharKind, 256> kCharKinds = [] {
  std::array<CharKind, 256> kinds{};
  for (std::size_t code = 0; code < kinds.size(); ++code) {
    const char c = static_cast<char>(code);
    kinds[code] = InSet(CallsignChars, c)       ? CharKind::LetterOrDigit
                  : InSet(CallsignMarkChars, c) ? CharKind::Mark
                                                : CharKind::Separator;
  }
  return kinds;
}();

CharKind KindOf(char c) { return kCharKinds[static_cast<unsigned char>(c)]; }

}  // namespace

std::optional<std::string> SplitCallsigns(std::string_view group, std::string& upcased,
                                          std::vector<std::string_view>& calls) {
  // Only the callsigns' characters are read from `upcased`: they are
  // upper-cased as they are found, and nothing else is copied.
  upcased.resize(group.size());
  calls.clear();
  // Plain pointers: a char stored through one may be read through the other,
  // which would have every step load the strings' places again.
  const char* const from = group.data();
  char* const to = upcased.data();
  std::size_t start = 0;
  while (start < group.size()) {
    std::size_t run = 0;
    std::size_t letters = 0;
    for (CharKind kind; start + run < group.size() && (kind = KindOf(from[start + run])) != CharKind::Separator;
         ++run) {
      letters += kind == CharKind::LetterOrDigit ? 1 : 0;
      to[start + run] = UpcaseChar(from[start + run]);
    }
    if (letters == 0) {
      ++start;
      continue;
    }
    if (letters > kMaxCallsignLetters) return Bounded(group.substr(start, run), kReportedTokenCapacity);
    calls.push_back(std::string_view(upcased).substr(start, std::min(run, kStoredCallsignCapacity)));
    start += run + 1;  // the run and the separator behind it
  }
  return std::nullopt;
}

void SortAndJoinCallsigns(std::vector<std::string_view>& calls, std::string& joined) {
  // The order of string_view's own comparison; a plain loop, since callsigns
  // are short and most differ in their first character already.
  const auto before = [](std::string_view a, std::string_view b) {
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t at = 0; at < common; ++at)
      if (a[at] != b[at]) return static_cast<unsigned char>(a[at]) < static_cast<unsigned char>(b[at]);
    return a.size() < b.size();
  };
  std::sort(calls.begin(), calls.end(), before);
  joined.clear();
  for (std::string_view call : calls) {
    if (!joined.empty()) joined.push_back(',');
    joined.append(call);
  }
}

GroupOutcome NormaliseCallsignGroup(std::string& line) {
  const std::size_t opening = line.find('(');
  if (opening == std::string::npos) return {};
  const std::size_t closing = line.find(')', opening + 1);
  if (closing == std::string::npos) return {GroupOutcome::Kind::MissingClosingBracket, {}};

  // Kept between calls, so that a line costs no allocation.
  thread_local std::string upcased;
  thread_local std::vector<std::string_view> calls;
  thread_local std::string joined;
  const std::size_t groupStart = opening + 1;
  const std::size_t groupLength = closing - groupStart;
  if (auto tooLong = SplitCallsigns(std::string_view(line).substr(groupStart, groupLength), upcased, calls))
    return {GroupOutcome::Kind::CallsignTooLong, *tooLong};
  SortAndJoinCallsigns(calls, joined);
  if (line.compare(groupStart, groupLength, joined) != 0) line.replace(groupStart, groupLength, joined);
  return {};
}
