#pragma once
// UTF-8 texts inside JSON.
#include <string>
#include <string_view>

// Appends the text as a JSON string, quotes included: the quote and the
// backslash escaped, every control code (below 32) written as \uXXXX, so the
// result is valid whatever the text holds.
void AppendJsonString(std::string& out, std::string_view utf8);
