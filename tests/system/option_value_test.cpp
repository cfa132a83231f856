#include "option_value.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// An option is its own name, its name with '=' and a value, or its short
// form; a longer word that begins with the name is another option.
TEST(OptionValue, KnowsTheOptionInEachFormAndNoOther) {
  struct Case {
    const char* Argument;
    bool IsOutput;
  };
  const Case cases[] = {
      {"--output", true},      {"--output=a.svg", true}, {"--output=", true}, {"-o", true},       {"--outputs", false},
      {"--output-x=1", false}, {"-o=a.svg", false},      {"-oa.svg", false},  {"--outpu", false}, {"output", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsValueOption(c.Argument, "--output", "-o"), c.IsOutput) << c.Argument;
  EXPECT_FALSE(IsValueOption("-o", "--output")) << "no short form given";
  EXPECT_TRUE(IsValueOption("--header=3", "--header"));
  EXPECT_FALSE(IsValueOption("--header-word", "--header"));
}

// The value behind the first '=', else the next argument; the position
// moves past a value taken from the next argument only.
TEST(OptionValue, TakesTheValueBehindTheEqualsSignOrTheNextArgument) {
  struct Case {
    std::vector<std::string> Arguments;
    std::optional<std::string> Value;
    std::size_t After;
  };
  const Case cases[] = {
      {{"--output=a.svg", "b"}, "a.svg", 0},   {{"--output=", "b"}, "", 0},         {{"--output==x"}, "=x", 0},
      {{"--output", "a=b.svg"}, "a=b.svg", 1}, {{"-o", "--header"}, "--header", 1}, {{"-o"}, std::nullopt, 0},
  };
  for (const Case& c : cases) {
    std::size_t at = 0;
    EXPECT_EQ(TakeOptionValue(c.Arguments, at), c.Value) << c.Arguments[0];
    EXPECT_EQ(at, c.After) << c.Arguments[0];
  }
  EXPECT_EQ(OptionName("--header-word=QZ"), "--header-word");
  EXPECT_EQ(OptionName("-o"), "-o");
}

}  // namespace
