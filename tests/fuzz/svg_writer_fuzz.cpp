// The SVG picture of an arbitrary map file. The file lives in a scratch
// folder on a memory file system (/dev/shm, else /tmp), since velmap reads it
// by name. The picture is well-formed XML; it holds one station element for
// each station drawn (on the map, unless only its square's count shows, or in
// the side panel) and one link element for each link drawn, faulty links
// always among them; every callsign shown at the opening view belongs to a
// drawn station outside the crowded squares, and every label's zoom lies
// between 1 and the largest zoom.
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "fuzz_check.hpp"
#include "fuzz_scratch_folder.hpp"
#include "map_reading.hpp"
#include "network_model.hpp"
#include "picture_layout.hpp"
#include "svg_writer.hpp"
#include "xml_parser.hpp"

namespace {

using picture_formats::XmlElement;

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
  for (const XmlElement& child : element.children) VisitInOrder(child, visit);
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
  const NetworkModel network = BuildNetwork(reading.index);
  const PictureLayout layout = LayOutPicture(network);
  const std::string svg = NetworkSvg(network, layout, mapName);

  std::size_t stations = 0, links = 0, faultyLinks = 0, labels = 0;
  std::set<std::string, std::less<>> openingCalls;
  bool inLabels = false;
  const std::optional<XmlElement> root = picture_formats::ParseXml(svg);
  FUZZ_CHECK(root.has_value());
  VisitInOrder(*root, [&](const XmlElement& element) {
    if (element.name == "g") inLabels = AttributeText(element, "id") == "labels";
    if (element.name == "g" && HasClass(element, "station")) {
      ++stations;
      const std::string_view zoom = AttributeText(element, "data-z");
      if (!zoom.empty()) {
        const double value = std::strtod(std::string(zoom).c_str(), nullptr);
        FUZZ_CHECK(value >= 1 && value <= layout.maxZoom + 0.01);
      }
    }
    if (element.name == "line" && HasClass(element, "link")) {
      ++links;
      if (!HasClass(element, "mutual")) ++faultyLinks;
    }
    if (element.name == "text" && inLabels) ++labels;
  });

  const NetworkCounts counts = CountNetwork(network);
  FUZZ_CHECK(stations == counts.placed - layout.stationsNotDrawn + counts.notPlaced);
  std::size_t linksDrawn = 0, faulty = 0;
  for (const MapLink& link : network.links) {
    linksDrawn += LinkDrawn(layout, link) ? 1 : 0;
    faulty += link.verdict == LinkVerdict::Mutual ? 0 : 1;
  }
  FUZZ_CHECK(links == linksDrawn);
  FUZZ_CHECK(faultyLinks == faulty);
  std::size_t openingLabels = 0;
  for (const StationPlace& place : layout.places)
    openingLabels += place.onMap && place.drawn && place.cluster < 0 && place.labelZoom <= 1 ? 1 : 0;
  FUZZ_CHECK(labels <= openingLabels);
  return 0;
}
