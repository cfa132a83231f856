/*
 * Builds the whole static picture as one string, appended in document order, which in SVG is also
 * the painting order: background, headings, map, then the side column. The legend, the faults and
 * the unplaced stations get their positions from the layout, so the network and the layout must
 * belong together: places are looked up by station index.
 */
#include "svg_writer.hpp"

#include "page_behaviour.hpp"
#include "picture_texts.hpp"
#include "svg_map.hpp"
#include "whole_number.hpp"
#include "xml_text.hpp"

namespace {

// Works down the column with one running baseline, y, which next() moves by a row; the 11 added at
// the start leads from the top of the first row to its baseline.
void AppendLegend(std::string& svg, const PictureLayout& layout) {
  const double x = layout.Legend.X;
  double y = layout.Legend.Y + 11;
  const auto next = [&y] { y += kPanelRowHeight; };
  svg += "<g class=\"legend\">\n";
  AppendSvgText(svg, {x, y}, "legend-heading", "Station types");
  for (int type = 1; type <= 3; ++type) {
    next();
    const std::string number = FormatNumber(type);
    // Text stands on its baseline while a circle is placed by its centre, so the swatch is raised
    // by 4 to sit beside the letters.
    svg += "<circle class=\"t" + number + "-swatch\" cx=\"" + Px(x + kDotRadius) + "\" cy=\"" + Px(y - 4) + "\" r=\"" +
           Px(kDotRadius) + "\"/>";
    AppendSvgText(svg, {x + 14, y}, "", "type " + number);
  }
  // Two steps leave an empty row between the two parts of the legend.
  next();
  next();
  AppendSvgText(svg, {x, y}, "legend-heading", "Links");
  for (const LegendLink& link : LegendLinks()) {
    next();
    svg += "<line class=\"link-sample " + link.CssClass + "\" x1=\"" + Px(x) + "\" y1=\"" + Px(y - 4) + "\" x2=\"" +
           Px(x + 28) + "\" y2=\"" + Px(y - 4) + "\"/>";
    AppendSvgText(svg, {x + 36, y}, "", link.Text);
  }
  svg += "</g>\n";
}

// A row's text cut to what the side column's width holds, with an ellipsis:
// a picture has no scrolling to show the rest.
std::string FittingRow(const std::string& utf8) {
  constexpr std::size_t kMostCharacters = 40;
  std::size_t characters = 0;
  for (std::size_t at = 0; at < utf8.size(); ++at) {
    if ((static_cast<unsigned char>(utf8[at]) & 0xC0) == 0x80) continue;  // inside a character
    // The cut falls before the first byte of the 41st character, so 40 whole characters remain
    // ahead of the ellipsis and no UTF-8 sequence is split.
    if (++characters > kMostCharacters) return utf8.substr(0, at) + "\xe2\x80\xa6";
  }
  return utf8;
}

// The first rows of the faults as the layout leaves room for: the skipped
// lines with velcheck's messages, then the faulty links; the web page lists
// them all.
void AppendFaults(std::string& svg, const NetworkModel& network, const PictureLayout& layout,
                  const std::vector<ReportedFault>& skipped) {
  // Besides leaving out the heading, this keeps the unsigned FaultRows - 1 below from wrapping
  // round at 0.
  if (layout.FaultRows == 0) return;
  AppendSvgText(svg, {layout.Faults.X, layout.Faults.Y + 11}, "panel-heading", FaultsHeading(network, skipped.size()));
  std::vector<std::string> rows;
  for (const ReportedFault& fault : skipped)
    rows.push_back("line " + FormatNumber(fault.Line) + ": " + Utf8FromCodePage(fault.Message));
  for (const MapLink& link : network.Links)
    if (link.Verdict != LinkVerdict::Mutual) rows.push_back(LinkSummary(network, link));
  // When not all fit, the last row is given up to the count of the rest: with room for 5, 5 faults
  // all show, but 8 show as 4 and "and 4 more".
  const std::size_t shown = rows.size() <= layout.FaultRows ? rows.size() : layout.FaultRows - 1;
  double y = layout.Faults.Y + 11;
  // The skipped lines were put in first, so a row's index alone tells which class it takes.
  for (std::size_t row = 0; row < shown; ++row)
    AppendSvgText(svg, {layout.Faults.X, y += kPanelRowHeight}, row < skipped.size() ? "skipped" : "fault",
                  FittingRow(rows[row]));
  if (shown < rows.size())
    AppendSvgText(svg, {layout.Faults.X, y + kPanelRowHeight}, "skipped",
                  "and " + FormatNumber(static_cast<std::int64_t>(rows.size() - shown)) + " more");
}

}  // namespace

std::string NetworkSvg(const NetworkModel& network, const PictureLayout& layout, std::string_view mapName,
                       const std::vector<ReportedFault>& skipped) {
  const int opening = LevelAtZoom(layout, 1);
  const std::string heading = PictureHeading(mapName);
  const std::string width = Px(layout.Width);
  const std::string height = Px(layout.Height);
  const MapFrame& frame = layout.Frame;
  std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + width + "\" height=\"" + height + "\" viewBox=\"0 0 " +
         width + " " + height + "\">\n";
  AppendSvgTitle(svg, heading);
  // The rule for many links follows the style sheet, since among CSS rules of equal specificity
  // the later one wins.
  svg += "\n<style>\n" + SvgStyle() + ManyLinksRule(network) + "</style>\n<defs>";
  AppendMapDefinitions(svg, layout);
  svg += "</defs>\n<rect class=\"background\" width=\"" + width + "\" height=\"" + height + "\"/>\n";
  AppendSvgText(svg, {frame.Left, frame.Top - 22}, "heading", heading);
  AppendSvgText(svg, {frame.Left, frame.Top - 7}, "subheading", CountsLine(network));
  AppendSvgText(svg, {frame.Left, frame.Top + frame.Height + 13}, "credit", kBaseMapCredit);
  // Comes before the side group, so that the links running to the side panel lie beneath its
  // texts.
  AppendMap(svg, network, layout, opening);
  svg += "<g id=\"side\">\n";
  AppendLegend(svg, layout);
  AppendFaults(svg, network, layout, skipped);
  AppendSvgText(svg, {layout.Panel.X, layout.Panel.Y + 11}, "panel-heading", "Not placed");
  svg += "<g class=\"stations panel\">\n";
  // Stations with a place on the map are left to AppendMap, which shows them as dots or within
  // markers.
  for (std::size_t i = 0; i < network.Stations.size(); ++i)
    if (!layout.Places[i].OnMap) AppendStation(svg, network.Stations[i], layout.Places[i]);
  svg += "</g>\n</g>\n</svg>\n";
  return svg;
}
