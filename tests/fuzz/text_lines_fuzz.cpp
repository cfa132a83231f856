// The text-line reader on arbitrary bytes, read in blocks of any size and in
// reads of any length: the same lines and lengths every way, and the ones the
// line rules give for the whole text at once.
#include <string>
#include <vector>

#include "bounded_string.hpp"
#include "fuzz_check.hpp"
#include "fuzz_input.hpp"
#include "memory_text.hpp"
#include "text_file.hpp"
#include "text_lines_oracle.hpp"

namespace {

struct ReadLine {
  std::string kept;
  std::size_t length;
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput input(data, size);
  const std::size_t blockSize = 1 + input.Byte();
  std::vector<std::size_t> chunks;
  for (int turn = 0; turn < 3; ++turn) chunks.push_back(1 + input.Byte() % 8);
  const std::string text = input.Rest();

  std::vector<ReadLine> expected;
  for (const OracleLine& line : OracleLines(text)) expected.push_back({line.kept, line.length});

  TextReader reader;
  ReadFromMemory(reader, text, 1 << 16);
  FUZZ_CHECK(ReadAll(reader) == expected);
  ReadFromMemory(reader, text, 1);
  FUZZ_CHECK(ReadAll(reader) == expected);
  ReadFromMemory(reader, text, blockSize, chunks);
  FUZZ_CHECK(ReadAll(reader) == expected);
  return 0;
}
