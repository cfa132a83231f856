#include "header_block.hpp"

#include "bounded_string.hpp"
#include "text_lines.hpp"
#include "whole_number.hpp"

bool HoldsHeaderWord(std::string_view word, std::string_view line) { return Search(word, line) > 0; }

bool TakeHeaderLine(const HeaderSetting& setting, HeaderScan& scan, std::string_view line) {
  switch (setting.kind) {
    case HeaderSetting::Kind::None: scan.ended = true; break;
    case HeaderSetting::Kind::FirstLines:
      if (static_cast<std::int64_t>(scan.lines) >= setting.lines) scan.ended = true;
      break;
    case HeaderSetting::Kind::UpToWord: break;
  }
  if (scan.ended) return false;
  ++scan.lines;
  if (setting.kind == HeaderSetting::Kind::UpToWord && HoldsHeaderWord(setting.word, line)) scan.ended = true;
  return true;
}

HeaderScan ScanHeader(const HeaderSetting& setting, std::string_view text) {
  HeaderScan scan;
  EachLineOf(text, 0, text.size(), [&](const LineSpan& line) {
    if (!scan.ended) TakeHeaderLine(setting, scan, KeptLine(text, line));
  });
  return scan;
}

std::string ReadHeaderOption(std::string_view option, std::string_view value, HeaderSetting& setting) {
  const bool byWord = option == "--header-word";
  if (setting.kind != HeaderSetting::Kind::None) {
    const bool same = (setting.kind == HeaderSetting::Kind::UpToWord) == byWord;
    return same ? std::string(option) + " is given twice" : "--header and --header-word exclude each other";
  }
  if (byWord) {
    setting.kind = HeaderSetting::Kind::UpToWord;
    setting.word = std::string(value);
    return "";
  }
  const std::optional<std::int32_t> lines = ConvertWholeNumber(value);
  if (!lines || *lines < 0) return "--header needs a number of lines, 0 or more, not '" + std::string(value) + "'";
  setting.kind = HeaderSetting::Kind::FirstLines;
  setting.lines = *lines;
  return "";
}
