#pragma once
// The picture's style sheet and its small script: pointing at a station (or
// clicking it, to keep it) shows its links and dims the rest; clicking a
// station type in the legend hides or shows that type. Without the script the
// picture shows everything.
#include <string_view>

extern const std::string_view kSvgStyle;
extern const std::string_view kSvgScript;
