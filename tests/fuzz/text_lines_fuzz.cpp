// The text-line reader on arbitrary bytes, read in blocks of any size and in
// reads of any length: the same lines and lengths every way, and the ones the
// line rules give for the whole text at once. The text read whole and split
// in tiny blocks by several workers gives those lines too, each block
// starting where a line starts.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "bounded_string.hpp"
#include "fuzz_check.hpp"
#include "fuzz_input.hpp"
#include "memory_text.hpp"
#include "text_file.hpp"
#include "text_lines.hpp"
#include "text_lines_oracle.hpp"
#include "work_blocks.hpp"

namespace {

struct ReadLine {
  std::string Kept;
  std::size_t Length;
  bool operator==(const ReadLine&) const = default;
};

std::vector<ReadLine> ReadAll(TextReader& reader) {
  std::vector<ReadLine> lines;
  std::string line;
  while (!AtEndOfText(reader)) {
    const std::size_t length = ReadTextLine(reader, line);
    FUZZ_CHECK(line.size() <= kLineCapacity);
    FUZZ_CHECK(line.find('\r') == std::string::npos);
    FUZZ_CHECK(line.find('\x1a') == std::string::npos);
    FUZZ_CHECK(length >= line.size());
    lines.push_back({line, length});
  }
  // Reading on at the end gives nothing.
  FUZZ_CHECK(ReadTextLine(reader, line) == 0 && line.empty());
  FUZZ_CHECK(AtEndOfText(reader));
  return lines;
}

// The lines of the whole text as SplitLines cuts it up under `plan`, after
// checking that the blocks it works on tile the text at line starts.
std::vector<ReadLine> SplitWhole(const WorkPlan& plan, std::string_view text) {
  std::size_t lineStart = 0;
  for (std::size_t index = 0; index < BlockCount(plan, text.size()); ++index) {
    const TextBlock block = LineBlockAt(text, BlockAt(plan, text.size(), index));
    FUZZ_CHECK(block.From == lineStart && block.From <= block.To);
    const std::size_t at = block.From;
    FUZZ_CHECK(at == 0 || at == text.size() || (text[at - 1] == '\r' && text[at] != '\n') ||
               (text[at - 1] == '\n' && at >= 2 && text[at - 2] == '\r'));
    lineStart = block.To;
  }
  FUZZ_CHECK(lineStart == text.size());
  std::vector<ReadLine> lines;
  for (const LineSpan& line : SplitLines(plan, text)) lines.push_back({std::string(KeptLine(text, line)), line.Length});
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput input(data, size);
  const std::size_t blockSize = 1 + input.Byte();
  std::vector<std::size_t> chunks;
  for (int turn = 0; turn < 3; ++turn) chunks.push_back(1 + input.Byte() % 8);
  const std::string text = input.Rest();

  std::vector<ReadLine> expected;
  for (const OracleLine& line : OracleLines(text)) expected.push_back({line.Kept, line.Length});

  TextReader reader;
  ReadFromMemory(reader, text, 1 << 16);
  FUZZ_CHECK(ReadAll(reader) == expected);
  ReadFromMemory(reader, text, 1);
  FUZZ_CHECK(ReadAll(reader) == expected);
  ReadFromMemory(reader, text, blockSize, chunks);
  FUZZ_CHECK(ReadAll(reader) == expected);

  // Read whole, and split in tiny blocks of bytes by several workers; the
  // rest behind a few lines read one by one, too.
  const WorkPlan plan{2 + static_cast<unsigned>(blockSize % 7), chunks[0]};
  ReadFromMemory(reader, text, blockSize, chunks);
  const WholeText whole = ReadRestOfText(plan, reader);
  FUZZ_CHECK(whole.View() == std::string_view(text).substr(0, text.find('\x1a')));
  FUZZ_CHECK(SplitWhole(plan, whole.View()) == expected);

  const std::size_t skipped = std::min(expected.size(), chunks[1] % 3);
  ReadFromMemory(reader, text, blockSize, chunks);
  std::string line;
  for (std::size_t count = 0; count < skipped; ++count) ReadTextLine(reader, line);
  const WholeText rest = ReadRestOfText(plan, reader);
  FUZZ_CHECK(SplitWhole(plan, rest.View()) ==
             std::vector<ReadLine>(expected.begin() + static_cast<std::ptrdiff_t>(skipped), expected.end()));
  return 0;
}
