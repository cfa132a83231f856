#include "message_json.hpp"

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "utf8.hpp"

namespace {

using nlohmann::json;

constexpr std::uint32_t kReplacement = 0xFFFD;

// Whether a literal may hold an escaped surrogate, which the reader would
// refuse alone: such a literal is decoded here, whatever its length.
bool MayHoldSurrogate(std::string_view literal) {
  for (std::size_t at = literal.find("\\u"); at != std::string_view::npos; at = literal.find("\\u", at + 1))
    if (at + 2 < literal.size() && (literal[at + 2] == 'd' || literal[at + 2] == 'D')) return true;
  return false;
}

std::optional<std::uint32_t> HexUnit(std::string_view digits) {
  if (digits.size() < 4) return std::nullopt;
  std::uint32_t unit = 0;
  for (std::size_t at = 0; at < 4; ++at) {
    const char c = digits[at];
    const int digit = c >= '0' && c <= '9'   ? c - '0'
                      : c >= 'a' && c <= 'f' ? c - 'a' + 10
                      : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                             : -1;
    if (digit < 0) return std::nullopt;
    unit = unit << 4 | static_cast<std::uint32_t>(digit);
  }
  return unit;
}

// The length of a well-formed UTF-8 sequence at the text's start (no
// overlong form, no surrogate, nothing beyond U+10FFFF), or 0.
std::size_t Utf8Length(std::string_view text) {
  const auto byte = [&](std::size_t at) { return at < text.size() ? static_cast<unsigned char>(text[at]) : 0u; };
  const unsigned lead = byte(0);
  const auto within = [&](std::size_t at, unsigned low, unsigned high) { return byte(at) >= low && byte(at) <= high; };
  if (lead >= 0xC2 && lead <= 0xDF) return within(1, 0x80, 0xBF) ? 2 : 0;
  if (lead >= 0xE0 && lead <= 0xEF) {
    const unsigned low = lead == 0xE0 ? 0xA0 : 0x80, high = lead == 0xED ? 0x9F : 0xBF;
    return within(1, low, high) && within(2, 0x80, 0xBF) ? 3 : 0;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    const unsigned low = lead == 0xF0 ? 0x90 : 0x80, high = lead == 0xF4 ? 0x8F : 0xBF;
    return within(1, low, high) && within(2, 0x80, 0xBF) && within(3, 0x80, 0xBF) ? 4 : 0;
  }
  return 0;
}

// The text of a string literal between its quotes, as JSON reads it, but
// that an escaped surrogate without its partner is U+FFFD (an editor may
// cut a pair in two); none when the literal is no valid one (the reader then
// refuses it itself).
std::optional<std::string> DecodedLiteral(std::string_view literal) {
  static constexpr std::string_view kEscaped = "\"\\/bfnrt", kMeant = "\"\\/\b\f\n\r\t";
  std::string text;
  text.reserve(literal.size());
  for (std::size_t at = 0; at < literal.size();) {
    const auto c = static_cast<unsigned char>(literal[at]);
    if (c < 0x20) return std::nullopt;
    if (c >= 0x80) {
      const std::size_t length = Utf8Length(literal.substr(at));
      if (length == 0) return std::nullopt;
      text.append(literal.substr(at, length));
      at += length;
      continue;
    }
    if (c != '\\') {
      text.push_back(static_cast<char>(c));
      ++at;
      continue;
    }
    if (at + 1 >= literal.size()) return std::nullopt;
    const std::size_t escape = kEscaped.find(literal[at + 1]);
    if (escape != std::string_view::npos) {
      text.push_back(kMeant[escape]);
      at += 2;
      continue;
    }
    if (literal[at + 1] != 'u') return std::nullopt;
    std::optional<std::uint32_t> unit = HexUnit(literal.substr(at + 2));
    if (!unit) return std::nullopt;
    at += 6;
    if (*unit >= 0xDC00 && *unit <= 0xDFFF) unit = kReplacement;
    if (*unit >= 0xD800 && *unit <= 0xDBFF) {
      const std::optional<std::uint32_t> low =
          literal.substr(at, 2) == "\\u" ? HexUnit(literal.substr(at + 2)) : std::nullopt;
      if (low && *low >= 0xDC00 && *low <= 0xDFFF) {
        unit = 0x10000 + ((*unit - 0xD800) << 10) + (*low - 0xDC00);
        at += 6;
      } else {
        unit = kReplacement;
      }
    }
    AppendUtf8(text, *unit);
  }
  return text;
}

struct TakenLiteral {
  std::size_t Ordinal;  // among the body's string literals, keys included
  std::string Text;
};

// Takes the long string literals out of the body, each left as "", in
// place: what is kept only ever moves to the front.
std::vector<TakenLiteral> TakeLongLiterals(std::string& body, std::size_t longLiteral) {
  std::vector<TakenLiteral> taken;
  std::size_t kept = 0;
  std::size_t ordinal = 0;
  for (std::size_t at = 0; at < body.size();) {
    if (body[at] != '"') {
      body[kept++] = body[at++];
      continue;
    }
    std::size_t end = at + 1;  // the closing quote
    while (end < body.size() && body[end] != '"') end += body[end] == '\\' ? 2 : 1;
    if (end >= body.size()) {  // no closing quote: the reader refuses the rest
      while (at < body.size()) body[kept++] = body[at++];
      break;
    }
    const std::string_view literal = std::string_view(body).substr(at + 1, end - at - 1);
    std::optional<std::string> text =
        literal.size() >= longLiteral || MayHoldSurrogate(literal) ? DecodedLiteral(literal) : std::nullopt;
    if (text) {
      taken.push_back({ordinal, std::move(*text)});
      body[kept++] = '"';
      body[kept++] = '"';
      at = end + 1;
    } else {
      while (at <= end) body[kept++] = body[at++];
    }
    ++ordinal;
  }
  body.resize(kept);
  return taken;
}

// The events of nlohmann's SAX reader built into a value, each string
// moved in, a literal taken out beforehand put back in its place. An object
// or list being filled is never moved while it is: its parent takes
// nothing else until it is closed.
class MovingDomBuilder {
 public:
  MovingDomBuilder(json& root, std::vector<TakenLiteral>& taken) : root_(root), taken_(taken) {}

  bool null() { return Put(json()); }
  bool boolean(bool value) { return Put(json(value)); }
  bool number_integer(json::number_integer_t value) { return Put(json(value)); }
  bool number_unsigned(json::number_unsigned_t value) { return Put(json(value)); }
  bool number_float(json::number_float_t value, const std::string&) { return Put(json(value)); }
  bool string(std::string& value) { return Put(json(std::move(Restored(value)))); }
  bool binary(json::binary_t& value) { return Put(json::binary(std::move(value))); }
  bool start_object(std::size_t) { return Open(json::object()); }
  bool key(std::string& name) {
    member_ = &(*open_.back())[std::move(Restored(name))];
    return true;
  }
  bool end_object() { return Close(); }
  bool start_array(std::size_t) { return Open(json::array()); }
  bool end_array() { return Close(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

 private:
  std::string& Restored(std::string& read) {
    const std::size_t ordinal = literals_++;
    if (next_ == taken_.size() || taken_[next_].Ordinal != ordinal) return read;
    return taken_[next_++].Text;
  }

  json* Place(json value) {
    if (open_.empty()) {
      root_ = std::move(value);
      return &root_;
    }
    json& parent = *open_.back();
    if (parent.is_array()) {
      parent.push_back(std::move(value));
      return &parent.back();
    }
    *member_ = std::move(value);
    return member_;
  }
  bool Put(json value) {
    Place(std::move(value));
    return true;
  }
  bool Open(json value) {
    open_.push_back(Place(std::move(value)));
    return true;
  }
  bool Close() {
    open_.pop_back();
    return true;
  }

  json& root_;
  std::vector<TakenLiteral>& taken_;
  std::size_t next_ = 0;      // the next taken literal
  std::size_t literals_ = 0;  // the string literals read so far
  std::vector<json*> open_;
  json* member_ = nullptr;
};

// Reads a body without building it, adding up what its values would cost
// built (libstdc++'s sizes on 64 bits: a value 16 bytes, doubled where a
// list's room grows; a member a tree node of 96 with its key; a string's
// room 48 and its characters beyond the short-string room; a list's or
// object's own 40 or 64), until that exceeds the budget. The message's id
// is kept on the way, for the answer to a refusal.
class ValueCost {
 public:
  explicit ValueCost(std::size_t budget) : budget_(budget) {}

  bool null() { return Scalar(); }
  bool boolean(bool) { return Scalar(); }
  bool number_integer(json::number_integer_t value) { return KeepId(value) && Scalar(); }
  bool number_unsigned(json::number_unsigned_t value) { return KeepId(value) && Scalar(); }
  bool number_float(json::number_float_t, const std::string&) { return Scalar(); }
  bool string(std::string& value) { return KeepId(value) && Scalar(48 + (value.size() > 15 ? value.size() + 1 : 0)); }
  bool binary(json::binary_t& value) { return Add(Slot() + 48 + value.size()); }
  bool start_object(std::size_t) { return Open(false, 64); }
  bool key(std::string& name) {
    idNext_ = open_.size() == 1 && name == "id";
    return Add(name.size() > 15 ? name.size() + 1 : 0);
  }
  bool end_object() { return Close(); }
  bool start_array(std::size_t) { return Open(true, 40); }
  bool end_array() { return Close(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

  bool OverBudget() const { return cost_ > budget_; }
  const json& Id() const { return id_; }

 private:
  std::size_t Slot() const {
    if (open_.empty()) return 16;
    return open_.back() ? 32 : 96;
  }
  bool Add(std::size_t cost) {
    cost_ += cost;
    return cost_ <= budget_;
  }
  template <typename Value>
  bool KeepId(const Value& value) {
    if (idNext_) id_ = value;
    return true;
  }
  bool Scalar(std::size_t cost = 0) {
    idNext_ = false;
    return Add(Slot() + cost);
  }
  bool Open(bool list, std::size_t cost) {
    idNext_ = false;
    const std::size_t slot = Slot();
    open_.push_back(list);
    return Add(slot + cost);
  }
  bool Close() {
    open_.pop_back();
    return true;
  }

  std::size_t budget_;
  std::size_t cost_ = 0;
  std::vector<bool> open_;  // the lists (true) and objects open
  bool idNext_ = false;     // the value read next is the top object's id
  json id_;
};

}  // namespace

MessageRead ParsedMessage(std::string& body, std::size_t longLiteral) {
  std::vector<TakenLiteral> taken = TakeLongLiterals(body, longLiteral);
  MessageRead read;
  ValueCost cost(kValueBudgetFactor * body.size() + kValueBudgetFloor);
  json::sax_parse(body, &cost);
  if (cost.OverBudget()) {
    std::string().swap(body);
    read.Value = json(json::value_t::discarded);
    read.OverBudget = true;
    read.Id = cost.Id();
    return read;
  }
  MovingDomBuilder builder(read.Value, taken);
  if (!json::sax_parse(body, &builder)) read.Value = json(json::value_t::discarded);
  std::string().swap(body);
  return read;
}
