#pragma once
// The editor's setting of the header block, as keldoran's start line or
// search word: `velmark.headerLines` (a number) or `velmark.headerWord` (a
// text, which wins when both are given), from the initialization options or
// the workspace's configuration.
#include <nlohmann/json.hpp>

#include "sorter_settings.hpp"

// Settings either under a "velmark" section or as the section itself; what
// is missing or of another type leaves `settings` as they were.
void ReadHeaderSetting(const nlohmann::json& given, SorterSettings& settings);
