#include <optional>
#include <string_view>

#include "checker_run.hpp"
#include "program_exit.hpp"

namespace {

int CheckerMain(int argc, char** argv) {
  return RunChecker(argc > 1 ? std::optional<std::string_view>(argv[1]) : std::nullopt);
}

}  // namespace

int main(int argc, char** argv) { RunProgram(CheckerMain, argc, argv); }
