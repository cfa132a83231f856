#pragma once
// A message's JSON text read into a value. The reader's own strings are
// moved into the value, not copied, so that reading a large document holds
// its text once besides the message (nlohmann's DOM reader copies each).
#include <string_view>

#include <nlohmann/json.hpp>

// The value, or a discarded one when the text is no JSON.
nlohmann::json ParsedMessage(std::string_view body);
