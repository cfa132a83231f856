#pragma once
// The sorter's copy of the map file: the header lines in input order, then
// (from the first line given to InsertLineOrdered on) the body lines in ascending order of their key, the text from the
// first letter or digit on.
//
// Equal keys are placed as if each body line had been inserted into an
// always-sorted list: a line whose key is not below the greatest key so far
// goes behind every line with that key, any other line goes in front of
// every line with its key. So among equal keys the lines that went in front
// come first, latest first, then the lines that went behind, in input order.
// Rather than inserting into a list (quadratic on unsorted input), each body
// line records which of the two it was, and one sort at the end gives the
// same order.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "bounded_string.hpp"
#include "sorted_runs.hpp"
#include "text_arena.hpp"
#include "text_lines.hpp"

// A line's Length is kept in 8 bits.
static_assert(kLineCapacity <= UINT8_MAX);

struct LineNode {
  const char* Text;
  std::uint8_t Length;
  std::uint16_t KeyPos;  // 1-based; Length + 1 when the line has no key
  std::string_view View() const { return {Text, Length}; }
  std::string_view Key() const { return View().substr(KeyPos - 1); }
};

// A LineNode's fields beside the sort's, in 24 bytes.
struct BodyLine {
  std::uint64_t KeyStart;  // the key's first 8 characters, big-endian, zero-padded: most comparisons end here
  const char* Text;
  std::uint32_t Rank;  // orders equal keys: in front latest first, then behind in input order
  std::uint8_t Length;
  std::uint16_t KeyPos;
  std::string_view View() const { return {Text, Length}; }
  std::string_view Key() const { return View().substr(KeyPos - 1); }
};

struct LineList {
  WorkPlan Plan;        // for the sort
  TextArena Texts;      // every line's bytes, stored once
  WholeText BodyText;   // the bytes of the body lines that it does not store itself
  std::string Scratch;  // the line being upper-cased
  std::vector<LineNode> Header;
  BulkVector<BodyLine> Body;
  std::string_view GreatestKey;
  bool AnyInFront = false;  // false: the body is already in order
  // The file's bytes from the character 26 that ends its text: never read
  // as lines, written back behind them as they are.
  std::string Tail;
};

void CreateLineList(LineList& list);
// Stores a header line unchanged.
void AppendLine(LineList& list, std::string_view line);
// Upper-cases the line's first word and stores it in key order.
void InsertLineOrdered(LineList& list, std::string_view line);
// The body line of a text whose first word is upper-cased already and which
// stays where it is for the list's lifetime; RankBody ranks it.
BodyLine BodyLineOf(std::string_view text);
// Ranks the body lines, given in input order, as InsertLineOrdered would
// have placed them one by one: blocks side by side, each from the greatest
// key of the blocks before it.
void RankBody(LineList& list);
// Upper-cases the first word of the line in place.
void UpcaseFirstWord(std::string& line);
// Hands every stored line to `visit` in its final order, header first.
void WalkLines(LineList& list, const std::function<void(std::string_view)>& visit);

// Sorts the body and cuts its final order into at most `count` consecutive
// stretches, at least one, which can be walked side by side.
std::vector<MergedStretch> CutBody(LineList& list, std::size_t count);
// Hands the lines of a stretch of the body to `visit` in their final order.
void WalkStretch(const LineList& list, const MergedStretch& stretch,
                 const std::function<void(std::string_view)>& visit);
// The characters of the lines of a stretch, line ends not counted.
std::size_t StretchCharacters(const LineList& list, const MergedStretch& stretch);

// 1-based position of the first letter or digit; length + 1 when there is none.
std::size_t FindKeyPos(std::string_view line);
