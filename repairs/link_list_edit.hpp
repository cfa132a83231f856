#pragma once
// The link list of a sound station line, found in the line's own bytes, and
// the edits that take an entry out or add one, each touching only the bytes
// between the list's brackets. An edit keeps the entries that the record
// parser reads, and reads nothing that it did not: the read entries are those
// before the first empty one, so an entry is added right behind the last read
// one, and a following empty entry (or trailing ',') stays where it was. An
// entry of blanks names the empty callsign only between two ',': the list's
// text is trimmed, so such an entry can never be read first.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// An entry without the blanks around it; an entry of blanks only (the empty
// callsign) is its blanks.
struct ListEntrySpan {
  std::size_t Begin;
  std::size_t End;  // the mark included
};

struct LinkListPlace {
  std::size_t Open = 0;                // the '('
  std::size_t Close = 0;               // the first ')' behind it
  std::size_t TextBegin = 0;           // where the list's text starts without its leading blanks
  std::size_t TextEnd = 0;             // where it ends without its trailing blanks
  std::vector<ListEntrySpan> Entries;  // the entries that the parser reads, in list order
  bool Spaced = false;                 // a ',' between read entries is followed by a blank
};

// The list of a line whose record reads without a fault (blanks and one '#'
// in front of the record do not matter: they hold no ',').
LinkListPlace FindLinkList(std::string_view line);

// The line without its read entry number `entry`; none when the entry is the
// first and an entry of blanks follows it, which would then be read no more.
std::optional<std::string> WithoutEntry(std::string_view line, std::size_t entry);

// The line with `entry` (a callsign and its mark) read last in its list, in
// the list's style: ", " between entries when the list has a blank behind a
// ',' already, else ",".
std::string WithEntryAdded(std::string_view line, std::string_view entry);
