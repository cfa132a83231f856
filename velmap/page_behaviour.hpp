#pragma once
// The style sheets and the script, embedded at build time: svg_style.css,
// the map's look, which the static picture and the web page share;
// page_style.css, the page's layout (wide and narrow, print, dark); and
// page_script.js, which makes the map pan and zoom and shows at each zoom
// the markers, dots, links and callsigns of its level that lie in view, the
// details of a station, the legend's switches and the search.
#include <string>

std::string SvgStyle();
std::string PageStyle();
std::string PageScript();
