/*
 * Recognises an option that takes a value and splits its name from it.
 */
#include "option_value.hpp"

bool IsValueOption(std::string_view argument, std::string_view name, std::string_view shortName) {
  if (!shortName.empty() && argument == shortName) return true;
  // With the name "--out", "--output" fails since 'o' follows; the size test keeps the index in
  // range.
  return argument.starts_with(name) && (argument.size() == name.size() || argument[name.size()] == '=');
}

std::string OptionName(std::string_view argument) { return std::string(argument.substr(0, argument.find('='))); }

std::optional<std::string> TakeOptionValue(const std::vector<std::string>& arguments, std::size_t& at) {
  const std::string& argument = arguments[at];
  const std::size_t equals = argument.find('=');
  if (equals != std::string::npos) return argument.substr(equals + 1);
  if (at + 1 >= arguments.size()) return std::nullopt;
  // Taken as it stands, even when it starts with a dash.
  return arguments[++at];
}
