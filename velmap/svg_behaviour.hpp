#pragma once
// The picture's style sheet and its script, from svg_style.css and
// svg_script.js (embedded at build time): the map fills the window, pans and
// zooms, and shows at each zoom the markers, dots, links and callsigns of its
// level that lie in view; pointing at a station (or clicking it, to keep it)
// shows its links and dims the rest; the legend hides or shows a station type
// or a kind of link; the search field and the URL's fragment bring a station
// or a view into sight. Without the script the picture shows the whole map at
// its opening view.
#include <string>

std::string SvgStyle();
std::string SvgScript();
