#pragma once
// Command-line options that take a value: "--name VALUE" or "--name=VALUE",
// and where the option has a short form, "-x VALUE".
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Whether `argument` is the option `name` in any of its forms; `shortName`
// empty when it has none.
bool IsValueOption(std::string_view argument, std::string_view name, std::string_view shortName = "");

// The option as the user named it, without "=VALUE".
std::string OptionName(std::string_view argument);

// The value of the option at `arguments[at]`: behind its '=', or the next
// argument, which `at` then moves to; none when no argument follows.
std::optional<std::string> TakeOptionValue(const std::vector<std::string>& arguments, std::size_t& at);
