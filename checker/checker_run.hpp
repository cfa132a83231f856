#pragma once
#include <optional>
#include <string_view>

// The whole check of one map file: the record phase, and the link phase when
// the records are sound. Returns the exit code.
int RunChecker(std::optional<std::string_view> argument);
