/*
 * Answers --help and --version, and tells the caller whether it did.
 */
#include "program_info.hpp"

#include "standard_output.hpp"

std::string VersionLine(std::string_view program) {
  return std::string(program) + " (velmark-tools) " VELMARK_TOOLS_VERSION;
}

bool AnswerInfoRequest(int argc, char** argv, std::string_view program, std::string_view usage) {
  // argc counts the program's own name, so 2 means one argument and argv[1] exists.
  if (argc != 2) return false;
  const std::string_view argument = argv[1];
  if (argument == "--help") {
    WriteOut(usage);
  } else if (argument == "--version") {
    WriteOutLine(VersionLine(program));
  } else {
    return false;
  }
  return true;
}
