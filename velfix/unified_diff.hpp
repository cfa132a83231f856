#pragma once
// A unified diff of a file against the same file with some of its bytes
// replaced, as `patch` and `git apply` read it. Both read a file as lines
// that end at a line feed, so the diff's lines do too: a map-file line's CR
// LF shows as its text followed by CR and LF, and a line feed inside a
// map-file line starts a line of the diff. A CR without a line feed behind
// it ends a line of the diff as well, shown with a line feed added, so that a
// file of CR-only line ends gets a diff of its changed lines, not of the
// whole file; such a diff is for reading, since neither tool takes a CR
// alone for a line end.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "byte_change.hpp"

// "--- NAME", "+++ NAME" (a tab behind a NAME with a blank), then hunks "@@ -a,b +c,d @@" with three lines of
// context, two hunks merged when their context would meet; a last line
// without a line feed is followed by "\ No newline at end of file". Empty
// without changes.
std::string UnifiedDiff(std::string_view name, std::string_view file, const std::vector<ByteChange>& changes);

// Whether some line of the file ends with a CR that no line feed follows.
bool HasLinesEndingInCrAlone(std::string_view file);
