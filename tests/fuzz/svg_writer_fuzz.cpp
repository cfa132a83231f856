// The static SVG picture and the web page of an arbitrary map file. The file
// lives in a scratch folder on a memory file system (/dev/shm, else /tmp),
// since velmap reads it by name. The picture is well-formed XML without a
// script; its opening view holds one element for each node of its level (a
// station's dot or a marker), every faulty link between two of them, and
// the stations of the side panel; no more callsigns than the level shows;
// as many rows of faults as the layout has room for. The page lists one row
// for each skipped line, and its script's data holds no character that
// could end the script.
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz_check.hpp"
#include "fuzz_scratch_folder.hpp"
#include "map_reading.hpp"
#include "network_model.hpp"
#include "page_writer.hpp"
#include "picture_layout.hpp"
#include "svg_writer.hpp"
#include "xml_parser.hpp"

namespace {

using PictureFormats::XmlElement;

const std::string& ScratchFolder() { return FuzzScratchFolder("velmap-fuzz"); }

// The attribute's value; empty when the element has none.
std::string_view AttributeText(const XmlElement& element, std::string_view name) {
  const std::string* value = element.Attribute(name);
  return value != nullptr ? std::string_view(*value) : std::string_view();
}

bool HasClass(const XmlElement& element, std::string_view name) {
  std::string_view classes = AttributeText(element, "class");
  while (!classes.empty()) {
    const std::size_t end = std::min(classes.find(' '), classes.size());
    if (classes.substr(0, end) == name) return true;
    classes.remove_prefix(std::min(end + 1, classes.size()));
  }
  return false;
}

// Each element in the order of its start tag in the text.
void VisitInOrder(const XmlElement& element, const auto& visit) {
  visit(element);
  for (const XmlElement& child : element.ChildElements) VisitInOrder(child, visit);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string mapName = ScratchFolder() + "/MAP.TXT";
  {
    std::ofstream map(mapName, std::ios::binary | std::ios::trunc);
    map.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  MapReading reading;
  FUZZ_CHECK(ReadMap(mapName, reading));
  const NetworkModel network = BuildNetwork(reading.Index);
  const PictureLayout layout = LayOutPicture(network, reading.Faults.size());
  const std::string svg = NetworkSvg(network, layout, mapName, reading.Faults);

  std::size_t stations = 0, markers = 0, faultyLinks = 0, labels = 0, faultRows = 0;
  bool inLabels = false;
  const std::optional<XmlElement> root = PictureFormats::ParseXml(svg);
  FUZZ_CHECK(root.has_value());
  VisitInOrder(*root, [&](const XmlElement& element) {
    if (element.Name == "g") inLabels = AttributeText(element, "id") == "labels";
    if (element.Name == "g" && HasClass(element, "station")) ++stations;
    if (element.Name == "g" && HasClass(element, "cluster")) ++markers;
    if (element.Name == "line" && HasClass(element, "link") && !HasClass(element, "mutual")) ++faultyLinks;
    if (element.Name == "text" && inLabels) ++labels;
    if (element.Name == "text" && (HasClass(element, "skipped") || HasClass(element, "fault"))) ++faultRows;
    FUZZ_CHECK(element.Name != "script" && element.Name != "foreignObject");
  });

  const int opening = LevelAtZoom(layout, 1);
  std::size_t alone = 0, merged = 0, labelled = 0;
  for (const MarkerNode& node : layout.Markers.Nodes)
    if (node.Low <= opening && opening <= node.High) ++(node.Count > 1 ? merged : alone);
  for (std::uint32_t point = 0; point < layout.PointStation.size(); ++point)
    labelled += layout.Markers.LabelLevel[point] <= opening ? 1 : 0;
  const NetworkCounts counts = CountNetwork(network);
  FUZZ_CHECK(stations == alone + counts.NotPlaced);
  FUZZ_CHECK(markers == merged);
  std::size_t faulty = 0;
  const std::vector<std::uint32_t> shownNode = NodesAtLevel(layout, opening);
  for (const MapLink& link : network.Links) {
    if (link.Verdict == LinkVerdict::Mutual) continue;
    const StationPlace& from = layout.Places[link.From];
    const StationPlace& to = layout.Places[link.To];
    if (!from.OnMap || !to.OnMap || shownNode[from.Point] != shownNode[to.Point]) ++faulty;
  }
  FUZZ_CHECK(faultyLinks == faulty);
  FUZZ_CHECK(labels <= labelled);
  std::size_t faultyInAll = 0;
  for (const MapLink& link : network.Links) faultyInAll += link.Verdict != LinkVerdict::Mutual ? 1 : 0;
  FUZZ_CHECK(faultRows == std::min(reading.Faults.size() + faultyInAll, layout.FaultRows));

  const std::string page = NetworkPage(network, layout, mapName, reading.Faults);
  std::size_t skippedRows = 0;
  for (std::size_t at = page.find("<div class=\"skipped\">"); at != std::string::npos;
       at = page.find("<div class=\"skipped\">", at + 1))
    ++skippedRows;
  FUZZ_CHECK(skippedRows == reading.Faults.size());
  const std::string dataStart = "<script type=\"application/json\" id=\"velmap-data\">{";
  const std::size_t script = page.find(dataStart);
  FUZZ_CHECK(script != std::string::npos);
  const std::size_t dataEnd = page.find("}</script>", script);
  FUZZ_CHECK(dataEnd != std::string::npos);
  FUZZ_CHECK(page.find_first_of("<>&", script + dataStart.size()) > dataEnd);
  return 0;
}
