#pragma once
// A map file's bytes, every one of them: the text that is read as lines ends
// at the first character 26, and what follows it is kept as it is.
#include <string>
#include <string_view>
#include <vector>

#include "file_identity.hpp"
#include "text_file.hpp"
#include "text_lines.hpp"
#include "unified_diff.hpp"
#include "work_blocks.hpp"

struct MapBytes {
  WholeText Text;         // up to the first character 26
  std::string Tail;       // from it to the end
  FileIdentity Identity;  // the file read, as it was when it was opened
};

// Reads the whole file that `reader` has just opened, and closes it; a read
// that fails halfway is the fatal stop 100.
void ReadMapBytes(const WorkPlan& plan, TextReader& reader, MapBytes& map);

// The whole file as one text; a copy only when it has a tail.
std::string_view WholeFile(const MapBytes& map, std::string& joined);

// Writes the file with the changes (all in its text) made, in stretches side
// by side, to a writer that holds nothing yet.
void WriteChangedFile(const WorkPlan& plan, TextWriter& writer, const MapBytes& map,
                      const std::vector<ByteChange>& changes);
// The same in order from the start, for a file written through (a pipe, a
// terminal), where no stretch can be written at its own place.
void WriteChangedFileInOrder(TextWriter& writer, const MapBytes& map, const std::vector<ByteChange>& changes);
