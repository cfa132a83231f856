#pragma once
// A message's JSON text read into a value, holding a large document's text
// once besides the message. nlohmann's DOM reader copies each string out of
// its lexer, whose buffer grows by doubling: a long string literal is
// therefore taken out of the body beforehand, decoded straight into its own
// string, and the reader's other strings are moved into the value.
#include <cstddef>
#include <string>

#include <nlohmann/json.hpp>

inline constexpr std::size_t kLongLiteral = 64 * 1024;

// The value, or a discarded one when the text is no JSON; `body` is used up.
// String literals of `longLiteral` bytes or more are taken out beforehand,
// and so is one with an escaped surrogate, which stands for U+FFFD where its
// partner is missing.
nlohmann::json ParsedMessage(std::string& body, std::size_t longLiteral = kLongLiteral);
