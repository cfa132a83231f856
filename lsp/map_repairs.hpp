#pragma once
// The repairs an editor offers for the link faults of a map text: velfix's
// own, byte for byte (its plan of the repairs, made for the lines that the
// fault concerns), and for a mistyped link the change of one end's mark,
// which velfix leaves to the maintainer.
#include <string>
#include <string_view>
#include <vector>

#include "map_findings.hpp"

struct MapEdit {
  MapSpan Span;       // the bytes replaced
  std::string Bytes;  // what replaces them
};

struct MapRepair {
  std::string Title;
  std::vector<MapEdit> Edits;
  bool Preferred = false;
};

// Every repair that velfix makes by default, of the text's body behind its
// header block.
std::vector<MapEdit> AllRepairs(const MapText& text, const MapFindings& findings, std::size_t headerLines);

// The repairs of one link fault; none that velfix would refuse.
std::vector<MapRepair> RepairsOf(const MapText& text, const MapFindings& findings, const MapFinding& finding);

// Why velfix would refuse to repair the one-sided link, or empty.
std::string RefusalOf(const MapText& text, const MapFindings& findings, const MapFinding& finding);
