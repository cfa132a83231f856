#pragma once
#include "file_identity.hpp"
#include "line_list.hpp"
#include "sorter_settings.hpp"

// Writes every stored line to the target, asking for another name while the
// target cannot be opened for writing. The target is replaced only once all
// is written, so a failure leaves an existing file as it was. A target that
// is the source (`source`, as it was opened) and that somebody changed or
// replaced meanwhile is left as it is: the result is kept beside it, the
// console says where, and the run ends with the fatal stop 101, as a save
// that failed.
void SaveTarget(SorterSettings& settings, LineList& lines, const FileIdentity& source);
