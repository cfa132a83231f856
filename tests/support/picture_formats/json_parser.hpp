#pragma once
// A JSON parser that accepts only what RFC 8259 allows: UTF-8 text, one
// value with optional blanks around it, numbers, strings and escapes of the
// grammar exactly. Stricter than the RFC where it leaves a choice to the
// reader: names within an object are unique and \u escapes of surrogates
// come in pairs.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace PictureFormats {

struct JsonMember;

struct JsonValue {
  enum class Kind { Null, False, True, Number, String, Array, Object };
  Kind Kind = Kind::Null;
  double Number = 0;
  std::string Text;  // a string's characters, escapes resolved, in UTF-8; a number's own digits
  std::vector<JsonValue> Items;
  std::vector<JsonMember> Members;  // in the text's order

  // The member of an object with that name, or nothing.
  const JsonValue* Member(std::string_view name) const;
};

struct JsonMember {
  std::string Name;
  JsonValue Value;
};

// Nothing when the text is not valid JSON.
std::optional<JsonValue> ParseJson(std::string_view text);

}  // namespace PictureFormats
