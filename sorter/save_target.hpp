#pragma once
#include "line_list.hpp"
#include "sorter_settings.hpp"

// Writes every stored line to the target, asking for another name while the
// target cannot be opened for writing. The target is replaced only once all
// is written, so a failure leaves an existing file as it was.
void SaveTarget(SorterSettings& settings, LineList& lines);
