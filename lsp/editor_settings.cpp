/*
 * Reads the editor's JSON settings into an EditorSettings. ReadEditorSettings picks the object to
 * read, and two helpers then look up the header block and the encoding in it, writing a value when
 * its type fits.
 */
#include "editor_settings.hpp"

#include <algorithm>
#include <limits>

namespace {

void ReadHeaderSetting(const nlohmann::json& velmark, SorterSettings& header) {
  const auto word = velmark.find("headerWord");
  if (word != velmark.end() && word->is_string()) {
    header.SortMode = SorterMode::AfterWord;
    header.SearchWord = word->get<std::string>();
    return;
  }
  const auto lines = velmark.find("headerLines");
  if (lines != velmark.end() && lines->is_number_integer()) {
    const auto count = lines->get<std::int64_t>();
    // A count of 0 or less means no header, so the whole file is sorted.
    header.SortMode = count > 0 ? SorterMode::FromLine : SorterMode::WholeFile;
    // Capped before it is narrowed: 3000000000 becomes 2147483647 instead of wrapping.
    header.StartLine =
        static_cast<std::int32_t>(std::min<std::int64_t>(count, std::numeric_limits<std::int32_t>::max()));
  }
}

void ReadEncodingSetting(const nlohmann::json& velmark, FileEncoding& encoding) {
  const auto given = velmark.find("encoding");
  if (given == velmark.end() || !given->is_string()) return;
  // Another name matches neither line and keeps the encoding set before.
  if (*given == "cp437") encoding = FileEncoding::CodePage437;
  if (*given == "latin1") encoding = FileEncoding::Latin1;
}

}  // namespace

void ReadEditorSettings(const nlohmann::json& given, EditorSettings& settings) {
  if (!given.is_object()) return;
  const auto section = given.find("velmark");
  const nlohmann::json& velmark = section != given.end() && section->is_object() ? *section : given;
  ReadHeaderSetting(velmark, settings.Header);
  ReadEncodingSetting(velmark, settings.Encoding);
}
