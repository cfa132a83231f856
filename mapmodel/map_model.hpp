#pragma once
// A map text as an editor's server keeps it between edits: the records of
// the body behind the header block, its stations and odd links. After an
// edit only the lines it touches are read again; where their keys,
// soundness and entries stay, nothing else is judged again, and otherwise
// the stations of their old and new keys (found by key, never by a look at
// every line) are linked anew and every entry of theirs or naming them is
// judged again. Where lines were made or joined, the lines and stations
// behind them are renumbered. What it holds is always what reading the
// whole text gives.
#include <cstddef>
#include <string_view>
#include <vector>

#include "block_text.hpp"
#include "keyed_lines.hpp"
#include "map_records.hpp"
#include "odd_links.hpp"
#include "text_edit.hpp"

// Where each line stands is the text's to tell (block_text.hpp), so that an
// edit moves no line's place in the model.
struct MapModel {
  std::size_t HeaderLines = 0;  // the header block's, at most every line
  MapRecords Records;           // of the body: its lines counted from the body's first; Lines let go once read
  MapStations Stations;
  std::vector<OddLink> Odd;
  // The body's lines by their keys and by their entries' keys: where a key
  // changes, its stations and the entries that name it are found in these.
  KeyedLines LinesByKey;
  KeyedLines LinesByEntry;
};

// `text` is a map text before its first character 26.
MapModel ReadMapModel(const WorkPlan& plan, std::string_view text, std::size_t headerLines);

// The lines of the text that the model is of: the header block's and the body's.
inline std::size_t ModelLineCount(const MapModel& model) { return model.HeaderLines + model.Records.Keys.size(); }

// Brings the model of a text up to the text after the edit (`text`, whose
// header block has `headerLines` lines, neither with a character 26).
// False, the model left as it was, where it is to be read whole instead:
// the edit touches the header block or starts where the first body line
// starts, or the header block's length changes.
bool UpdateMapModel(const WorkPlan& plan, MapModel& model, const BlockText& text, std::size_t headerLines,
                    const TextEdit& edit);
