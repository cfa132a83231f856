#pragma once
// The picture's style sheet and its small script: the map pans and zooms,
// the callsigns and the crowded squares' stations show as the zoom allows;
// pointing at a station (or clicking it, to keep it) shows its links and dims
// the rest; clicking a station type in the legend hides or shows that type.
// Without the script the picture shows the whole map at its opening view.
#include <string_view>

extern const std::string_view kSvgStyle;
extern const std::string_view kSvgScript;
