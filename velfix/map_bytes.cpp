/*
 * Holds a map file in memory as text plus tail and writes it back with a list of byte changes
 * made, either in blocks side by side or in one pass. Both ways share WriteChangedText, which
 * alternates untouched text with replacements; the parallel way first works out where each block
 * lands in the output. The change list must be sorted by Start and free of overlaps, since it is
 * searched by halving and walked once.
 */
#include "map_bytes.hpp"

#include <algorithm>

namespace {

// The first change at or behind `at`.
std::size_t ChangeFrom(const std::vector<ByteChange>& changes, std::size_t at) {
  return static_cast<std::size_t>(
      std::lower_bound(changes.begin(), changes.end(), at,
                       [](const ByteChange& change, std::size_t start) { return change.Start < start; }) -
      changes.begin());
}

// A block's bound moved in front of a change that it would cut.
std::size_t BoundOutsideChanges(const std::vector<ByteChange>& changes, std::size_t at) {
  const std::size_t next = ChangeFrom(changes, at);
  // Only the change just before `next` can reach over the bound. With a change at 10 of length 4,
  // a bound of 12 moves back to 10, while 14 stays, because the change ends there.
  if (next > 0 && changes[next - 1].Start + changes[next - 1].Length > at) return changes[next - 1].Start;
  return at;
}

// Hands `write` the text from `from` to `to` (outside every change) with the
// changes in it made, piece by piece.
template <typename Write>
void WriteChangedText(std::string_view text, const std::vector<ByteChange>& changes, std::size_t from, std::size_t to,
                      Write&& write) {
  std::size_t at = from;
  for (std::size_t change = ChangeFrom(changes, at); change < changes.size() && changes[change].Start < to; ++change) {
    write(text.substr(at, changes[change].Start - at));
    write(std::string_view(changes[change].Replacement));
    at = changes[change].Start + changes[change].Length;
  }
  write(text.substr(at, to - at));
}

}  // namespace

void ReadMapBytes(const WorkPlan& plan, TextReader& reader, MapBytes& map) {
  map.Identity = reader.Identity;
  map.Text = ReadRestOfText(plan, reader);
  map.Tail = ReadTextTail(reader);
  CloseText(reader);
}

std::string_view WholeFile(const MapBytes& map, std::string& joined) {
  // The view points into `map` or into `joined`, so both must outlive it.
  if (map.Tail.empty()) return map.Text.View();
  joined = std::string(map.Text.View()) + map.Tail;
  return joined;
}

void WriteChangedFile(const WorkPlan& plan, TextWriter& writer, const MapBytes& map,
                      const std::vector<ByteChange>& changes) {
  const std::string_view text = map.Text.View();
  const WorkPlan bytePlan = LineBytesPlan(plan);
  const std::size_t blocks = BlockCount(bytePlan, text.size());
  // Where each block starts in the text and in the file written, the tail last.
  std::vector<std::size_t> from(blocks + 1, text.size());
  // One entry for each block, one for the tail and one for the total size.
  std::vector<std::size_t> written(blocks + 2, 0);
  for (std::size_t block = 0; block < blocks; ++block)
    from[block] = BoundOutsideChanges(changes, BlockAt(bytePlan, text.size(), block).Begin);
  for (std::size_t block = 0; block < blocks; ++block) {
    std::size_t size = from[block + 1] - from[block];
    // A block of 100 bytes in which 4 bytes become 6 takes 102 in the output, and the next block
    // starts that much further on.
    for (std::size_t change = ChangeFrom(changes, from[block]); change < ChangeFrom(changes, from[block + 1]); ++change)
      size = size + changes[change].Replacement.size() - changes[change].Length;
    written[block + 1] = written[block] + size;
  }
  written[blocks + 1] = written[blocks] + map.Tail.size();

  FlushText(writer);
  // Flags of char, not bool: vector<bool> packs its flags into shared words, which workers could
  // not set side by side without a race.
  std::vector<char> done(blocks + 1, false);
  ForEachBlock({plan.Workers, 1}, blocks + 1, [&](const WorkBlock& range) {
    for (std::size_t block = range.Begin; block < range.End; ++block) {
      TextStretch stretch = TextStretchAt(writer, written[block]);
      if (block == blocks) {
        WriteStretchText(stretch, map.Tail);
      } else {
        WriteChangedText(text, changes, from[block], from[block + 1],
                         [&stretch](std::string_view piece) { WriteStretchText(stretch, piece); });
      }
      done[block] = FinishStretch(stretch);
    }
  });
  // written.back() is the full length with the tail; a single unfinished stretch turns the flag to
  // false.
  JoinStretches(writer, written.back(), std::all_of(done.begin(), done.end(), [](char ok) { return ok; }));
}

void WriteChangedFileInOrder(TextWriter& writer, const MapBytes& map, const std::vector<ByteChange>& changes) {
  const std::string_view text = map.Text.View();
  WriteChangedText(text, changes, 0, text.size(), [&writer](std::string_view piece) { WriteText(writer, piece); });
  WriteText(writer, map.Tail);
}
