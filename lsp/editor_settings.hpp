#pragma once
// The editor's settings, from the initialization options or the workspace's
// configuration: the header block as keldoran's start line or search word,
// `velmark.headerLines` (a number) or `velmark.headerWord` (a text, which
// wins when both are given), and the code page of the file's bytes,
// `velmark.encoding`: "cp437" (the format's own) or "latin1".
#include <nlohmann/json.hpp>

#include "editor_text.hpp"
#include "sorter_settings.hpp"

struct EditorSettings {
  SorterSettings Header;
  FileEncoding Encoding = FileEncoding::CodePage437;
};

// Settings either under a "velmark" section or as the section itself; what
// is missing or of another type leaves `settings` as they were.
void ReadEditorSettings(const nlohmann::json& given, EditorSettings& settings);
