#pragma once
// The first "(" ... ")" group of a map-file line holds the callsigns that the
// station links to. Normalising rewrites it as those callsigns, upper-cased,
// sorted and joined with commas; every other character between the brackets
// is a separator and is dropped. Text outside the group stays as it is.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

inline constexpr std::size_t kMaxCallsignLetters = 8;  // letters and digits; marks do not count
inline constexpr std::size_t kStoredCallsignCapacity = 13;
inline constexpr std::size_t kReportedTokenCapacity = 30;

struct GroupOutcome {
  enum class Kind { Normalised, MissingClosingBracket, CallsignTooLong } Form = Kind::Normalised;
  std::string Token;  // CallsignTooLong: the callsign as written, at most 30 characters
};

// Rewrites the line's first group in place; a line without "(" is unchanged.
// On a fault the line is left as it was.
GroupOutcome NormaliseCallsignGroup(std::string& line);

// Cuts the group text into callsigns: runs of letters, digits and marks
// (! # $ % & - / @) that hold a letter or digit, upper-cased, each cut to 13
// characters (`calls` views `upcased`). Stops at the first run with more than
// 8 letters and digits and returns it as written; otherwise returns nothing.
std::optional<std::string> SplitCallsigns(std::string_view group, std::string& upcased,
                                          std::vector<std::string_view>& calls);

// Sorts the callsigns byte-wise and joins them with commas into `joined`.
void SortAndJoinCallsigns(std::vector<std::string_view>& calls, std::string& joined);
