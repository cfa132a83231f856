/*
 * Decides line by line which leading lines form the header, and reads the options that set its
 * extent. ScanHeader feeds a text's lines to TakeHeaderLine, which keeps count and end in the
 * caller's HeaderScan, so a scan must see the lines in order from the first.
 */
#include "header_block.hpp"

#include <optional>

#include "bounded_string.hpp"
#include "option_value.hpp"
#include "text_lines.hpp"
#include "whole_number.hpp"

bool HoldsHeaderWord(std::string_view word, std::string_view line) { return Search(word, line) > 0; }

bool TakeHeaderLine(const HeaderSetting& setting, HeaderScan& scan, std::string_view line) {
  switch (setting.Form) {
    case HeaderSetting::Kind::None: scan.Ended = true; break;
    case HeaderSetting::Kind::FirstLines:
      if (static_cast<std::int64_t>(scan.Lines) >= setting.Lines) scan.Ended = true;
      break;
    case HeaderSetting::Kind::UpToWord: break;
  }
  if (scan.Ended) return false;
  ++scan.Lines;
  // The line with the word is itself counted; the end holds from the next line on.
  if (setting.Form == HeaderSetting::Kind::UpToWord && HoldsHeaderWord(setting.Word, line)) scan.Ended = true;
  return true;
}

HeaderScan ScanHeader(const HeaderSetting& setting, std::string_view text) {
  HeaderScan scan;
  EachLineOf(text, 0, text.size(), [&](const LineSpan& line) {
    if (!scan.Ended) TakeHeaderLine(setting, scan, KeptLine(text, line));
  });
  return scan;
}

bool IsHeaderOption(std::string_view argument) {
  return IsValueOption(argument, "--header") || IsValueOption(argument, "--header-word");
}

std::string ReadHeaderOption(const std::vector<std::string>& arguments, std::size_t& at, HeaderSetting& setting) {
  // Read before the value is taken, which may move `at` off the option.
  const std::string option = OptionName(arguments[at]);
  const std::optional<std::string> given = TakeOptionValue(arguments, at);
  if (!given) return "option " + option + " needs a value";
  const std::string& value = *given;
  const bool byWord = option == "--header-word";
  if (setting.Form != HeaderSetting::Kind::None) {
    const bool same = (setting.Form == HeaderSetting::Kind::UpToWord) == byWord;
    return same ? option + " is given twice" : "--header and --header-word exclude each other";
  }
  if (byWord) {
    setting.Form = HeaderSetting::Kind::UpToWord;
    setting.Word = value;
    return "";
  }
  const std::optional<std::int32_t> lines = ConvertWholeNumber(value);
  if (!lines || *lines < 0) return "--header needs a number of lines, 0 or more, not '" + value + "'";
  // Set for a count of 0 too, so that a second header option is still refused.
  setting.Form = HeaderSetting::Kind::FirstLines;
  setting.Lines = *lines;
  return "";
}
