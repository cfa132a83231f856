#include "link_list_edit.hpp"

#include <algorithm>

namespace {

constexpr std::size_t kFieldsBeforeList = 5;

std::size_t SkipBlanks(std::string_view line, std::size_t at, std::size_t end) {
  while (at < end && line[at] == ' ') ++at;
  return at;
}

}  // namespace

LinkListPlace FindLinkList(std::string_view line) {
  LinkListPlace list;
  std::size_t at = 0;
  for (std::size_t comma = 0; comma < kFieldsBeforeList; ++comma) at = line.find(',', at) + 1;
  list.Open = SkipBlanks(line, at, line.size());
  list.Close = line.find(')', list.Open);
  list.TextBegin = SkipBlanks(line, list.Open + 1, list.Close);
  list.TextEnd = list.Close;
  while (list.TextEnd > list.TextBegin && line[list.TextEnd - 1] == ' ') --list.TextEnd;

  // As the parser reads it: each entry ends at a ',' or at the end of the
  // text, and an empty entry ends the list.
  at = list.TextBegin;
  while (at < list.TextEnd && line[at] != ',') {
    if (at > list.TextBegin && line[at] == ' ') list.Spaced = true;  // behind the ',' of the entry before
    const std::size_t comma = std::min(line.find(',', at), list.TextEnd);
    const std::size_t begin = SkipBlanks(line, at, comma);
    std::size_t end = comma;
    while (end > begin && line[end - 1] == ' ') --end;
    list.Entries.push_back(begin == comma ? ListEntrySpan{at, comma} : ListEntrySpan{begin, end});
    at = std::min(comma + 1, list.TextEnd);
  }
  return list;
}

std::optional<std::string> WithoutEntry(std::string_view line, std::size_t entry) {
  const LinkListPlace list = FindLinkList(line);
  const std::vector<ListEntrySpan>& entries = list.Entries;
  const auto blanksOnly = [&](std::size_t at) { return line[entries[at].Begin] == ' '; };
  std::string edited(line);
  if (entry + 1 < entries.size()) {
    // The entry goes with the ',' behind it, and the next entry takes its place.
    if (entry == 0 && blanksOnly(1)) return std::nullopt;
    edited.erase(entries[entry].Begin, entries[entry + 1].Begin - entries[entry].Begin);
  } else if (entry == 0) {
    // A sole entry goes alone, so that what follows it (an empty entry, a
    // trailing ',') still ends the list.
    edited.erase(entries[entry].Begin, entries[entry].End - entries[entry].Begin);
  } else if (!blanksOnly(entry - 1)) {
    // The last entry goes with the ',' before it.
    edited.erase(entries[entry - 1].End, entries[entry].End - entries[entry - 1].End);
  } else {
    // Behind an entry of blanks, which must keep a ',' behind it to be read,
    // the last entry goes with every blank up to the ',' or the end behind
    // it: its blanks left alone would be read as an entry of their own.
    const std::size_t from = line.rfind(',', entries[entry].Begin - 1) + 1;
    const std::size_t to = std::min(line.find(',', entries[entry].End), list.TextEnd);
    edited.erase(from, to - from);
  }
  return edited;
}

std::string WithEntryAdded(std::string_view line, std::string_view entry) {
  const LinkListPlace list = FindLinkList(line);
  std::string edited(line);
  if (!list.Entries.empty())
    edited.insert(list.Entries.back().End, std::string(list.Spaced ? ", " : ",") + std::string(entry));
  else if (list.TextBegin == list.TextEnd)
    edited.insert(list.Open + 1, entry);
  else  // the text starts with ',': the entry goes in front of the empty entry that ends the list
    edited.insert(list.TextBegin, std::string(entry) + ",");
  return edited;
}
