#include "run_failure.hpp"

#include <cstring>

#include "exit_codes.hpp"
#include "program_exit.hpp"
#include "standard_error.hpp"

namespace {

std::string programName;
std::string runStep;

[[noreturn]] void StopWithMessage(int code) {
  const std::string cause = code == kReadFailed    ? "a read failed"
                            : code == kWriteFailed ? "a write failed"
                            : code == kOutOfMemory ? "out of memory"
                                                   : std::strerror(code);
  RefuseRun(runStep + ": " + cause);
  EndProgram(kCannotRun);
}

}  // namespace

void NameFailingProgram(std::string_view program) { programName = program; }

int RefuseRun(std::string_view problem) {
  WriteErrorLine(programName + ": " + std::string(problem));
  return kCannotRun;
}

void SetRunStep(std::string step) { runStep = std::move(step); }

void FailFatalStopsWithMessage() { EndFatalStopsWith(StopWithMessage); }
