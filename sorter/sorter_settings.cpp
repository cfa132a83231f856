/*
 * Tests a text for enclosing double quotes and cuts off its end characters unchecked.
 */
#include "sorter_settings.hpp"

bool IsQuoted(std::string_view text) { return !text.empty() && text.front() == '"' && text.back() == '"'; }

std::string Unquoted(std::string_view text) {
  return text.size() < 2 ? std::string() : std::string(text.substr(1, text.size() - 2));
}
