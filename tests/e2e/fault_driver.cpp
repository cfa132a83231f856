// velcheck, keldoran, velfix or velmap, run with planned system-call faults,
// for the fault sweep and the tests that hold a run at a known point:
//
//   fault_driver PROGRAM PLAN [ARGUMENT...]
//
// PROGRAM is "velcheck", "keldoran", "velfix" or "velmap", and the ARGUMENTs are its own. PLAN
// is "-" for a clean run, or faults "KIND:NTH:ERRNO" joined by ',' (KIND the
// number of a SystemCall): the NTH call of that kind fails with ERRNO; or
// "hold:KIND:NTH": right before the NTH call of that kind the driver creates
// the file "held" in the working folder and waits until the test has made
// the file "go" there (20 seconds at most), so that the test can change a
// file while the program is at that point of its work. On
// its way out, however the run ends, the driver writes the number of calls
// of each kind to stderr as one line "calls N N ...". The programs work on
// tiny blocks with several workers, as they do on a large file.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "checker_run.hpp"
#include "program_exit.hpp"
#include "sorter_run.hpp"
#include "system_calls.hpp"
#include "velfix_run.hpp"
#include "velmap_run.hpp"
#include "work_blocks.hpp"

namespace {

void ReportCalls() {
  std::string line = "calls";
  for (int kind = 0; kind < kSystemCallKinds; ++kind) {
    line += ' ';
    line += std::to_string(SystemCallsMade(static_cast<SystemCall>(kind)));
  }
  line += '\n';
  [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, line.data(), line.size());
}

// Tells the test that the program is held, and waits for its go.
void WaitForTheTest() {
  const int held = ::open("held", O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  if (held >= 0) ::close(held);
  for (int waited = 0; waited < 20000 && ::access("go", F_OK) != 0; ++waited) ::usleep(1000);
}

bool ApplyPlan(const std::string& plan) {
  if (plan == "-") return true;
  if (plan.starts_with("hold:")) {
    int kind = 0;
    long nth = 0;
    char colon = 0;
    std::istringstream fields(plan.substr(5));
    if (!(fields >> kind >> colon >> nth) || colon != ':' || kind < 0 || kind >= kSystemCallKinds) return false;
    HoldSystemCall(static_cast<SystemCall>(kind), nth, WaitForTheTest);
    return true;
  }
  std::istringstream faults(plan);
  std::string fault;
  while (std::getline(faults, fault, ',')) {
    int kind = 0;
    long nth = 0;
    int error = 0;
    char colon1 = 0;
    char colon2 = 0;
    std::istringstream fields(fault);
    if (!(fields >> kind >> colon1 >> nth >> colon2 >> error) || colon1 != ':' || colon2 != ':' || kind < 0 ||
        kind >= kSystemCallKinds)
      return false;
    PlanSystemCallFault(static_cast<SystemCall>(kind), nth, error);
  }
  return true;
}

// argv[0] is the plan, as a program's own name would stand there.
int CheckerBody(int argc, char** argv) {
  return RunChecker(argc > 1 ? std::optional<std::string_view>(argv[1]) : std::nullopt);
}

int SorterBody(int argc, char** argv) { return RunSorter(std::vector<std::string>(argv + 1, argv + argc)); }

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || !ApplyPlan(argv[2])) return 64;
  const std::string_view program = argv[1];
  if (program != "velcheck" && program != "keldoran" && program != "velfix" && program != "velmap") return 64;
  std::atexit(ReportCalls);
  ForceMachineWorkPlan({4, 1});
  ExitWithResultOf(program == "velcheck"   ? CheckerBody
                   : program == "keldoran" ? SorterBody
                   : program == "velfix"   ? RunVelfix
                                           : RunVelmap,
                   argc - 2, argv + 2);
}
