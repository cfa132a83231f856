#pragma once
// A map file's bytes, every one of them: the text that is read as lines ends
// at the first character 26, and what follows it is kept as it is.
#include <string>
#include <string_view>
#include <vector>

#include "file_identity.hpp"
#include "file_lock.hpp"
#include "text_file.hpp"
#include "text_lines.hpp"
#include "unified_diff.hpp"
#include "work_blocks.hpp"

struct MapBytes {
  WholeText Text;         // up to the first character 26
  std::string Tail;       // from it to the end
  FileIdentity Identity;  // the file read, as it was when it was opened
};

// 0, or why the file cannot be opened for reading (OpenTextWithReason) or
// locked; a read that fails halfway is the fatal stop 100. With `lock`, the
// file's lock is waited for before it is read, and held on (file_lock.hpp).
int ReadMapBytes(const WorkPlan& plan, std::string_view dosName, MapBytes& map, FileLock* lock = nullptr);

// The whole file as one text; a copy only when it has a tail.
std::string_view WholeFile(const MapBytes& map, std::string& joined);

// Writes the file with the changes (all in its text) made, in stretches side
// by side, to a writer that holds nothing yet.
void WriteChangedFile(const WorkPlan& plan, TextWriter& writer, const MapBytes& map,
                      const std::vector<ByteChange>& changes);
// The same in order from the start, for a file written through (a pipe, a
// terminal), where no stretch can be written at its own place.
void WriteChangedFileInOrder(TextWriter& writer, const MapBytes& map, const std::vector<ByteChange>& changes);
