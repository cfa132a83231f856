#pragma once
// A message's JSON text read into a value, holding a large document's text
// once besides the message. nlohmann's DOM reader copies each string out of
// its lexer, whose buffer grows by doubling: a long string literal is
// therefore taken out of the body beforehand, decoded straight into its own
// string, and the reader's other strings are moved into the value.
#include <cstddef>
#include <string>

#include <nlohmann/json.hpp>

//
// The reader's values cost far more than their text (an empty string, three
// bytes in a list, is some 80 bytes built): a message whose values would
// cost more than kValueBudgetFactor times its text besides the long
// literals, and kValueBudgetFloor, is refused before it is built.
inline constexpr std::size_t kLongLiteral = 64 * 1024;
inline constexpr std::size_t kValueBudgetFactor = 2;
inline constexpr std::size_t kValueBudgetFloor = std::size_t{64} << 20;

struct MessageRead {
  nlohmann::json Value;  // discarded when the text is no JSON or over the budget
  bool OverBudget = false;
  nlohmann::json Id;  // OverBudget: the message's id, when one stands before the budget ran out
};

// The value; `body` is used up. String literals of `longLiteral` bytes or
// more are taken out beforehand, and so is one with an escaped surrogate,
// which stands for U+FFFD where its partner is missing.
MessageRead ParsedMessage(std::string& body, std::size_t longLiteral = kLongLiteral);
