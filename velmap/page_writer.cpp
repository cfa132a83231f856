/*
 * Builds the whole web page as one string, appended from top to bottom: the head with its styles,
 * the header, the side panel, the map, the empty box for details, then the script's data and the
 * script. The helpers share nothing but that string, so the order of the calls is the order of the
 * page. The layout must be the one made from the same network, since its places are looked up by
 * the stations' indices. The numbers in the data attributes tie the buttons to links, points and
 * rows.
 */
#include "page_writer.hpp"

#include <tuple>

#include "page_behaviour.hpp"
#include "picture_texts.hpp"
#include "script_data.hpp"
#include "svg_map.hpp"
#include "whole_number.hpp"
#include "xml_text.hpp"

namespace {

// The heading, the counts, the search field, the buttons and the line that
// tells what a search found.
void AppendHeader(std::string& html, const NetworkModel& network, const std::string& heading) {
  html += "<header id=\"top\"><h1 class=\"heading\">" + Escaped(heading) + "</h1><p class=\"subheading\">" +
          Escaped(CountsLine(network)) + "</p>\n";
  html +=
      "<form id=\"search-form\" role=\"search\"><input type=\"search\" id=\"search\" list=\"search-matches\" "
      "placeholder=\"callsign or locator\" aria-label=\"find a callsign or locator\" autocomplete=\"off\" "
      "aria-describedby=\"search-status\"><datalist id=\"search-matches\"></datalist></form>\n";
  // Signs outside ASCII are spelled as UTF-8 bytes, which the page's charset declaration matches.
  html += "<div id=\"controls\">";
  for (const auto& [action, sign, name, hint] :
       {std::tuple{"in", "+", "zoom in", "zoom in (+, wheel, double-click)"},
        std::tuple{"out", "\xe2\x88\x92", "zoom out", "zoom out (-, shift double-click)"},
        std::tuple{"whole", "\xe2\x8c\x82", "whole map", "the whole map (0)"},
        std::tuple{"side", "\xe2\x98\xb0", "legend and faults", "legend, faults and stations not placed"}}) {
    html += std::string("<button type=\"button\" class=\"control\" data-act=\"") + action + "\" aria-label=\"" + name +
            "\" title=\"" + hint + "\"";
    // Comparing through a string_view compares the text; two plain character pointers would
    // compare addresses. This button alone governs the side panel, so it alone carries the
    // expanded state.
    if (std::string_view(action) == "side") html += " aria-expanded=\"false\" aria-controls=\"side\"";
    html += std::string(">") + sign + "</button>";
  }
  html += "</div>\n<p id=\"search-status\" role=\"status\" aria-live=\"polite\"></p></header>\n";
}

// The legend's switches: real buttons, pressed while their kind shows.
void AppendLegend(std::string& html) {
  html +=
      "<section class=\"legend\" aria-labelledby=\"types-heading\"><h2 class=\"legend-heading\" "
      "id=\"types-heading\">Station types <span class=\"hint\">(press to hide)</span></h2>\n";
  for (int type = 1; type <= 3; ++type) {
    const std::string number = FormatNumber(type);
    html += "<button type=\"button\" class=\"legend-type\" data-type=\"" + number +
            "\" aria-pressed=\"true\"><svg class=\"sample\" width=\"10\" height=\"10\" aria-hidden=\"true\"><circle "
            "class=\"t" +
            number + "-swatch\" cx=\"5\" cy=\"5\" r=\"4\"/></svg>type " + number + "</button>\n";
  }
  html += "<h2 class=\"legend-heading\">Links <span class=\"hint\">(press to hide)</span></h2>\n";
  // The class name serves twice: it styles the sample line and names the kind to switch. Here
  // data-link holds a class, whereas in the fault list it holds a link's number.
  for (const LegendLink& link : LegendLinks())
    html += "<button type=\"button\" class=\"legend-link\" data-link=\"" + link.CssClass +
            "\" aria-pressed=\"true\"><svg class=\"sample\" width=\"28\" height=\"8\" aria-hidden=\"true\"><line "
            "class=\"link-sample " +
            link.CssClass + "\" x1=\"0\" y1=\"4\" x2=\"28\" y2=\"4\"/></svg>" + Escaped(link.Text) + "</button>\n";
  html += "</section>\n";
}

// The faults: the skipped lines with velcheck's messages, then the faulty
// links, each a button that brings it into view.
void AppendFaultList(std::string& html, const NetworkModel& network, const PictureLayout& layout,
                     const std::vector<ReportedFault>& skipped) {
  // FaultRows is capped for the layout, so it tells here just whether there are faults; the list
  // below holds them all. The layout must have been made with the count of these skipped lines, or
  // a map whose sole faults are skipped lines would show none.
  if (layout.FaultRows == 0) return;
  html += "<section aria-labelledby=\"faults-heading\"><h2 class=\"panel-heading\" id=\"faults-heading\">" +
          Escaped(FaultsHeading(network, skipped.size())) + "</h2><div id=\"faults\">";
  for (const ReportedFault& fault : skipped)
    html += "<div class=\"skipped\">" +
            Escaped("line " + FormatNumber(fault.Line) + ": " + Utf8FromCodePage(fault.Message)) + "</div>";
  std::uint32_t onMap = 0;  // the link's number among those on the map, as the script's data counts them
  // Mutual links are walked too, because they take up numbers. With a link to the panel, a mutual
  // one on the map and a one-sided one on the map, the last gets number 1.
  for (const MapLink& link : network.Links) {
    const bool shown = !ToThePanel(layout, link);
    if (link.Verdict != LinkVerdict::Mutual) {
      html += "<button type=\"button\" class=\"fault\"";
      if (shown) {
        html += " data-link=\"" + FormatNumber(static_cast<std::int64_t>(onMap)) + "\"";
      } else {
        // A link that is not drawn on the map has no number, so the button points to the end that
        // is on the map, From before To. With neither end there, it carries no target.
        const std::size_t end = layout.Places[link.From].OnMap ? link.From : link.To;
        if (layout.Places[end].OnMap)
          html += " data-point=\"" + FormatNumber(static_cast<std::int64_t>(layout.Places[end].Point)) + "\"";
      }
      html += '>';
      html += Escaped(LinkSummary(network, link));
      html += "</button>";
    }
    onMap += shown ? 1 : 0;
  }
  html += "</div></section>\n";
}

// The stations that are not placed, a row each: the lines to the side panel
// end at the row's dot.
void AppendNotPlaced(std::string& html, const NetworkModel& network, const PictureLayout& layout) {
  // Without this the page would show a heading over an empty list.
  if (CountNetwork(network).NotPlaced == 0) return;
  html +=
      "<section aria-labelledby=\"panel-heading\"><h2 class=\"panel-heading\" id=\"panel-heading\">Not "
      "placed</h2><ul class=\"stations panel\">\n";
  // Rows count the unplaced stations alone, in station order, as the layout does when it gives
  // them their dots: if stations 1 and 3 of four are unplaced, they get rows 0 and 1.
  std::size_t row = 0;
  for (std::size_t i = 0; i < network.Stations.size(); ++i) {
    if (layout.Places[i].OnMap) continue;
    const MapStation& station = network.Stations[i];
    const std::string callsign = Utf8FromCodePage(station.Record->Callsign.View());
    html += "<li><button type=\"button\" class=\"station unplaced " + TypeClass(station) + "\" id=\"st-" +
            Escaped(callsign) + "\" data-row=\"" + FormatNumber(static_cast<std::int64_t>(row++)) +
            "\"><svg class=\"dot\" width=\"10\" height=\"10\" aria-hidden=\"true\"><circle cx=\"5\" cy=\"5\" "
            "r=\"4\"/></svg>" +
            Escaped(callsign) + " <span class=\"reason\">" + Escaped(NotPlacedReason(station)) +
            "</span></button></li>\n";
  }
  html += "</ul></section>\n";
}

}  // namespace

std::string NetworkPage(const NetworkModel& network, const PictureLayout& layout, std::string_view mapName,
                        const std::vector<ReportedFault>& skipped) {
  // The map's drawing and the script's data both get this level, so that they agree on what is
  // shown at first. Zoom 1 gives kLevelsBelowOpening, or the top level if that is lower.
  const int opening = LevelAtZoom(layout, 1);
  const std::string heading = PictureHeading(mapName);
  const std::string width = Px(layout.Width);
  const std::string height = Px(layout.Height);
  // For 1,000 placed stations and 2,000 links the reserve is 131,072 + 250,000 + 240,000 = 621,072
  // bytes.
  std::string html;
  // About what the script's data takes, so that the text is not copied as it grows.
  html.reserve(128 * 1024 + 250 * layout.PointStation.size() + 120 * network.Links.size());
  // The rule for many links comes last because, of CSS rules of equal weight, the later one wins.
  // The styles go in unescaped, as a browser decodes no entities inside a style element.
  html +=
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<meta name=\"viewport\" "
      "content=\"width=device-width, initial-scale=1\">\n<title>" +
      Escaped(heading) + "</title>\n<style>\n" + SvgStyle() + PageStyle() + ManyLinksRule(network) +
      "</style>\n</head>\n<body>\n";
  AppendHeader(html, network, heading);
  html += "<aside id=\"side\" aria-label=\"legend, faults and stations not placed\">\n";
  AppendLegend(html);
  AppendFaultList(html, network, layout, skipped);
  AppendNotPlaced(html, network, layout);
  html += "<p class=\"credit\">" + std::string(kBaseMapCredit) + "</p>\n</aside>\n";
  html += "<main><svg id=\"map\" xmlns=\"http://www.w3.org/2000/svg\" width=\"" + width + "\" height=\"" + height +
          "\" viewBox=\"0 0 " + width + " " + height + "\" aria-labelledby=\"map-title\"><title id=\"map-title\">" +
          Escaped(heading) + ": the map</title>\n<defs>";
  AppendMapDefinitions(html, layout);
  // SVG paints in document order, so the background must come before the map or it would cover it.
  html += "</defs>\n<rect class=\"background\" width=\"" + width + "\" height=\"" + height + "\"/>\n";
  AppendMap(html, network, layout, opening);
  html += "</svg></main>\n";
  html +=
      "<section id=\"details\" hidden aria-labelledby=\"details-heading\"><h2 id=\"details-heading\"></h2>"
      "<button type=\"button\" id=\"details-close\" aria-label=\"close the details\">\xc3\x97</button>"
      "<ul id=\"details-facts\"></ul><h3 id=\"details-links-heading\">Links</h3><ul id=\"details-links\"></ul>"
      "</section>\n";
  // The JSON type keeps the browser from running this block. It stands before the script, which
  // runs as soon as it is parsed and by then finds the data and all the elements above it.
  html += "<script type=\"application/json\" id=\"velmap-data\">";
  AppendScriptData(html, network, layout, opening);
  html += "</script>\n<script>\n" + PageScript() + "</script>\n</body>\n</html>\n";
  return html;
}
