#pragma once
// The header block of a map file: its leading lines (a title, a legend) that
// keldoran keeps in place and that velfix and velmap neither judge, report
// nor change. Given as keldoran's start field: the first N lines, or every
// line up to and including the first that holds a word (case-sensitive, in
// the line's first 255 characters, as keldoran reads it; an empty word is in
// every line that is not empty). A header that does not end within the file
// takes all of it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct HeaderSetting {
  enum class Kind { None, FirstLines, UpToWord } Form = Kind::None;
  std::int64_t Lines = 0;  // FirstLines; 0 or less: no header
  std::string Word;        // UpToWord
};

// Whether a line, as read, holds the word that ends the header.
bool HoldsHeaderWord(std::string_view word, std::string_view line);

// The header's progress through the lines, one at a time.
struct HeaderScan {
  std::size_t Lines = 0;  // counted into the header so far
  // A line behind the header was seen, or the word was found: false when
  // the header took every line.
  bool Ended = false;
};

// Whether `line` (as read) belongs to the header, the scan moved on by it.
bool TakeHeaderLine(const HeaderSetting& setting, HeaderScan& scan, std::string_view line);

// The header of a map text (before any character 26), scanned whole.
HeaderScan ScanHeader(const HeaderSetting& setting, std::string_view text);

// The programs' options for it: "--header N" and "--header-word WORD", the
// value behind '=' or as the next argument.
bool IsHeaderOption(std::string_view argument);

// Reads the header option at arguments[at] into the setting, `at` moved onto
// its last argument. Returns the problem, or an empty text: a missing value,
// an option that is given twice, the two given together, a count that is no
// whole number of 0 or more.
std::string ReadHeaderOption(const std::vector<std::string>& arguments, std::size_t& at, HeaderSetting& setting);
