/*
 * Turns the client's JSON into the sorter's mode and its word or line, trying the word first and
 * the count only when no text is found.
 */
#include "header_setting.hpp"

#include <algorithm>
#include <limits>

void ReadHeaderSetting(const nlohmann::json& given, SorterSettings& settings) {
  if (!given.is_object()) return;
  const auto section = given.find("velmark");
  const nlohmann::json& velmark = section != given.end() && section->is_object() ? *section : given;
  const auto word = velmark.find("headerWord");
  if (word != velmark.end() && word->is_string()) {
    settings.SortMode = SorterMode::AfterWord;
    settings.SearchWord = word->get<std::string>();
    return;
  }
  const auto lines = velmark.find("headerLines");
  if (lines != velmark.end() && lines->is_number_integer()) {
    const auto count = lines->get<std::int64_t>();
    settings.SortMode = count > 0 ? SorterMode::FromLine : SorterMode::WholeFile;
    settings.StartLine =
        static_cast<std::int32_t>(std::min<std::int64_t>(count, std::numeric_limits<std::int32_t>::max()));
  }
}
