#include "map_bytes.hpp"

#include "text_file.hpp"

namespace {

constexpr char kEndOfText = 26;
constexpr std::size_t kFirstRead = std::size_t{1} << 20;

}  // namespace

bool ReadMapBytes(std::string_view dosName, MapBytes& map) {
  TextReader reader;
  if (!OpenTextForReading(reader, dosName)) return false;
  std::string& bytes = map.bytes;
  std::size_t filled = 0;
  bytes.resize(kFirstRead);
  while (const std::size_t got = ReadTextBytes(reader, bytes.data() + filled, bytes.size() - filled)) {
    filled += got;
    if (filled == bytes.size()) bytes.resize(2 * bytes.size());
  }
  CloseText(reader);
  bytes.resize(filled);
  map.textSize = std::min(bytes.find(kEndOfText), bytes.size());
  return true;
}
