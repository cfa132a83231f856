#include <malloc.h>

#include <charconv>
#include <csignal>
#include <string>
#include <string_view>

#include "lsp_server.hpp"
#include "program_exit.hpp"
#include "program_info.hpp"
#include "standard_error.hpp"

namespace {

constexpr std::string_view kUsage =
    "Usage: velmark-lsp [--stdio] [--max-message-bytes=N]\n"
    "The language server of Velmark map files: an editor starts it and speaks the\n"
    "Language Server Protocol with it over standard input and output. It reports\n"
    "velcheck's faults as you type, offers velfix's repairs as quick fixes and sorts\n"
    "the file as keldoran does when asked to format it. It never writes a file.\n"
    "\n"
    "Options:\n"
    "      --stdio                 speak over standard input and output (the only way)\n"
    "      --max-message-bytes=N   refuse messages larger than N bytes (256 MiB)\n"
    "      --help                  show this help and end\n"
    "      --version               show the version and end\n";

constexpr int kLargeBlock = 256 * 1024;

// Standard output carries the protocol alone, so a fatal stop is told on
// standard error.
void StopOnStandardError(int code) {
  WriteErrorLine("velmark-lsp: Runtime error " + std::to_string(code));
  EndProgram(code);
}

int RunVelmarkLsp(int argc, char** argv) {
  if (AnswerInfoRequest(argc, argv, "velmark-lsp", kUsage)) return 0;
  std::size_t limit = kDefaultMessageLimit;
  constexpr std::string_view kLimitOption = "--max-message-bytes=";
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--stdio") continue;
    if (argument.substr(0, kLimitOption.size()) == kLimitOption) {
      const std::string_view value = argument.substr(kLimitOption.size());
      const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), limit);
      if (!value.empty() && error == std::errc() && end == value.data() + value.size() && limit > 0) continue;
    }
    WriteErrorLine("velmark-lsp: unknown argument " + std::string(argument) + " (see velmark-lsp --help)");
    return 2;
  }
  EndFatalStopsWith(StopOnStandardError);
  // An editor that closes its end of standard output ends the server as a
  // failed write does, not by the signal.
  std::signal(SIGPIPE, SIG_IGN);
  // A large document's arrays are taken and let go on every change. glibc
  // would keep such blocks once the first is freed (it raises its threshold
  // for mapping them), and the server would hold far more than its arrays:
  // mapped, each goes back to the system when it is freed.
  mallopt(M_MMAP_THRESHOLD, kLargeBlock);
  LspServer server;
  return RunLspServer(server, limit);
}

}  // namespace

int main(int argc, char** argv) { ExitWithResultOf(RunVelmarkLsp, argc, argv); }
