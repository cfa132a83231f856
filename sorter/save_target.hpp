#pragma once
#include "file_identity.hpp"
#include "line_list.hpp"
#include "sorter_settings.hpp"

// Whether the target is the source: named alike, or its name as typed
// reaches the file that the source's name finds.
bool TargetIsSource(const SorterSettings& settings);

// Writes every stored line to the target, then the tail, asking for another
// name while the target cannot be opened for writing. The target is
// replaced only once all is written, so a failure leaves an existing file as
// it was. A target that is the source (`source`, as it was read) is the file
// read, and when somebody changed or replaced it meanwhile it is left as it
// is: the result is kept beside it, the console says where, and the run ends
// with the fatal stop 101, as a save that failed. A replaced file with other
// hard links keeps the old text under those, which the console says.
void SaveTarget(SorterSettings& settings, LineList& lines, const FileIdentity& source);
