#pragma once
// How long a link is, as the editor shows it in a hover and beside the link
// list: the great circle between the centres of the two stations' locator
// squares, the rule velmap draws by, in whole kilometres.
#include <string>

#include "locator.hpp"

// "12 km".
std::string Kilometres(GeoPosition from, GeoPosition to);
