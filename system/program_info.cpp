#include "program_info.hpp"

#include <string>

#include "standard_output.hpp"

bool AnswerInfoRequest(int argc, char** argv, std::string_view program, std::string_view usage) {
  if (argc != 2) return false;
  const std::string_view argument = argv[1];
  if (argument == "--help") {
    WriteOut(usage);
  } else if (argument == "--version") {
    WriteOutLine(std::string(program) + " (velmark-tools) " VELMARK_TOOLS_VERSION);
  } else {
    return false;
  }
  return true;
}
