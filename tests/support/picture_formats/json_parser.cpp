/*
 * Parses JSON text into a tree of JsonValue by recursive descent, with at_ as the one shared
 * position. Document checks the encoding, reads a single value and allows only blanks behind it.
 * Value picks the reader by the next byte, and Array and Object call it again one level deeper. A
 * failure travels straight up as an empty result without winding at_ back, so nothing may go on
 * reading after one.
 */
#include "json_parser.hpp"

#include <charconv>
#include <cstdlib>

#include "utf8_scan.hpp"

namespace PictureFormats {

namespace {

// Bounds the recursion, and with it the stack that nested input can use. The outermost value has
// depth 0, so 65 nested arrays pass and a 66th is refused.
constexpr int kMaxDepth = 64;

class JsonReader {
 public:
  explicit JsonReader(std::string_view text) : text_(text) {}

  std::optional<JsonValue> Document() {
    if (!IsUtf8(text_)) return std::nullopt;
    std::optional<JsonValue> value = Value(0);
    SkipBlanks();
    if (at_ != text_.size()) return std::nullopt;
    return value;
  }

 private:
  std::string_view text_;
  std::size_t at_ = 0;

  bool AtEnd() const { return at_ >= text_.size(); }
  // The zero byte given at the end matches nothing the callers look for, which spares them a test
  // for the end.
  char Peek() const { return AtEnd() ? '\0' : text_[at_]; }

  void SkipBlanks() {
    while (!AtEnd() && (Peek() == ' ' || Peek() == '\t' || Peek() == '\n' || Peek() == '\r')) ++at_;
  }

  bool Take(std::string_view word) {
    if (text_.substr(at_, word.size()) != word) return false;
    at_ += word.size();
    return true;
  }

  std::optional<JsonValue> Value(int depth) {
    if (depth > kMaxDepth) return std::nullopt;
    SkipBlanks();
    JsonValue value;
    switch (Peek()) {
      case 'n': return Take("null") ? std::optional(value) : std::nullopt;
      case 't': value.Kind = JsonValue::Kind::True; return Take("true") ? std::optional(value) : std::nullopt;
      case 'f': value.Kind = JsonValue::Kind::False; return Take("false") ? std::optional(value) : std::nullopt;
      case '"':
        value.Kind = JsonValue::Kind::String;
        if (!String(value.Text)) return std::nullopt;
        return value;
      case '[': return Array(depth);
      case '{': return Object(depth);
      default: return Number();
    }
  }

  std::size_t Digits() {
    const std::size_t start = at_;
    while (Peek() >= '0' && Peek() <= '9') ++at_;
    return at_ - start;
  }

  // -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
  std::optional<JsonValue> Number() {
    const std::size_t start = at_;
    if (Peek() == '-') ++at_;
    // Nothing more is read after a leading zero: 01 leaves the 1 behind, and the caller refuses
    // it.
    if (Peek() == '0') {
      ++at_;
    } else if (Digits() == 0) {
      return std::nullopt;
    }
    if (Peek() == '.') {
      ++at_;
      if (Digits() == 0) return std::nullopt;
    }
    if (Peek() == 'e' || Peek() == 'E') {
      ++at_;
      if (Peek() == '+' || Peek() == '-') ++at_;
      if (Digits() == 0) return std::nullopt;
    }
    JsonValue value;
    value.Kind = JsonValue::Kind::Number;
    // Text keeps the number as written, including digits that a double would round away.
    value.Text = std::string(text_.substr(start, at_ - start));
    value.Number = std::strtod(value.Text.c_str(), nullptr);
    return value;
  }

  std::optional<unsigned> HexQuad() {
    unsigned code = 0;
    if (at_ + 4 > text_.size()) return std::nullopt;
    const auto [end, error] = std::from_chars(text_.data() + at_, text_.data() + at_ + 4, code, 16);
    // from_chars stops quietly at the first byte that is not a hex digit, so 12G4 is caught only
    // by comparing the end.
    if (error != std::errc() || end != text_.data() + at_ + 4) return std::nullopt;
    at_ += 4;
    return code;
  }

  bool Escape(std::string& out) {
    const char c = Peek();
    // At the end of the text this moves at_ one past the size. The default case then refuses the
    // zero byte, and AtEnd still holds because it compares with >=.
    ++at_;
    switch (c) {
      case '"': out += '"'; return true;
      case '\\': out += '\\'; return true;
      case '/': out += '/'; return true;
      case 'b': out += '\b'; return true;
      case 'f': out += '\f'; return true;
      case 'n': out += '\n'; return true;
      case 'r': out += '\r'; return true;
      case 't': out += '\t'; return true;
      case 'u': break;
      default: return false;
    }
    const std::optional<unsigned> first = HexQuad();
    if (!first || (*first >= 0xDC00 && *first <= 0xDFFF)) return false;
    if (*first < 0xD800 || *first > 0xDBFF) {
      AppendUtf8(out, *first);
      return true;
    }
    if (!Take("\\u")) return false;
    const std::optional<unsigned> second = HexQuad();
    if (!second || *second < 0xDC00 || *second > 0xDFFF) return false;
    // Each half carries 10 bits: D83D and DE00 give 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
    AppendUtf8(out, 0x10000 + ((*first - 0xD800) << 10) + (*second - 0xDC00));
    return true;
  }

  bool String(std::string& out) {
    ++at_;  // the opening quote
    while (!AtEnd()) {
      const char c = Peek();
      if (c == '"') {
        ++at_;
        return true;
      }
      if (static_cast<unsigned char>(c) < 0x20) return false;
      if (c == '\\') {
        ++at_;
        if (!Escape(out)) return false;
      } else {
        out += c;
        ++at_;
      }
    }
    return false;
  }

  std::optional<JsonValue> Array(int depth) {
    ++at_;
    JsonValue array;
    array.Kind = JsonValue::Kind::Array;
    SkipBlanks();
    // The empty array is settled before the loop, so a bracket behind a comma is not accepted: in
    // [1,] Value finds no value there.
    if (Take("]")) return array;
    while (true) {
      std::optional<JsonValue> item = Value(depth + 1);
      if (!item) return std::nullopt;
      array.Items.push_back(std::move(*item));
      SkipBlanks();
      if (Take("]")) return array;
      if (!Take(",")) return std::nullopt;
    }
  }

  std::optional<JsonValue> Object(int depth) {
    ++at_;
    JsonValue object;
    object.Kind = JsonValue::Kind::Object;
    SkipBlanks();
    if (Take("}")) return object;
    while (true) {
      SkipBlanks();
      std::string name;
      // The quote is tested first because String skips its first byte unseen. A name that the
      // object already has makes the whole text fail.
      if (Peek() != '"' || !String(name) || object.Member(name)) return std::nullopt;
      SkipBlanks();
      if (!Take(":")) return std::nullopt;
      std::optional<JsonValue> value = Value(depth + 1);
      if (!value) return std::nullopt;
      object.Members.push_back({std::move(name), std::move(*value)});
      SkipBlanks();
      if (Take("}")) return object;
      if (!Take(",")) return std::nullopt;
    }
  }
};

}  // namespace

// The pointer leads into Members, so it ends with this value or with a change to that list.
const JsonValue* JsonValue::Member(std::string_view name) const {
  for (const auto& [memberName, value] : Members)
    if (memberName == name) return &value;
  return nullptr;
}

std::optional<JsonValue> ParseJson(std::string_view text) { return JsonReader(text).Document(); }

}  // namespace PictureFormats
