#pragma once
#include "error_list.hpp"
#include "station_index.hpp"

// Walks the stations in callsign order and reports every station without a
// line of its own (13), every link without a link back (11) and every link
// whose back link has another type (12), each under its station's line.
// Every link entry must name a station: run it only on a fault-free index.
void CheckLinkLists(const StationIndex& index, ErrorList& errors);
