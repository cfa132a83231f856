/*
 * Runs each program's entry function inside the calling process and gathers what it leaves behind.
 * The command-line programs share one path: the scratch folder is emptied and given map.txt, the
 * run happens with that folder as the current directory, and captured text and files are read back
 * afterwards. The server is instead sent JSON messages, and its outgoing queue is read. Current
 * directory, descriptors and scratch folder belong to the whole process, so runs must follow one
 * another and cannot overlap on several threads.
 */
#include "program_runs.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "active_console.hpp"
#include "checker_run.hpp"
#include "code_page_437.hpp"
#include "lsp_server.hpp"
#include "memory_console.hpp"
#include "program_exit.hpp"
#include "sorter_run.hpp"
#include "standard_output.hpp"
#include "velfix_run.hpp"

namespace {

namespace fs = std::filesystem;

// Thrown where a program would end the process, so that the test goes on.
struct ProgramEnded {
  int Code;
};

// Unwinds out of the program to the catch in InScratchFolder, which drops the code, so a run that
// ends early still yields its output.
[[noreturn]] void ThrowProgramEnded(int code) { throw ProgramEnded{code}; }

// For failures of the harness itself: InScratchFolder catches ProgramEnded alone, so this
// exception reaches the caller.
void Require(bool holds, const char* what) {
  if (!holds) throw std::runtime_error(what);
}

// One folder for the whole test process, on a memory file system where
// there is one; removed when the process ends. Its name is never destroyed:
// the removal runs after the destructors of the statics made later.
const fs::path& ScratchFolder() {
  // Set up once, on the first call. Every run of a command-line program gets here through
  // PrepareMapFile, so the hook for program ends is in place before the program starts.
  static const fs::path* const kFolder = [] {
    std::string pattern;
    const std::array<const char*, 3> bases = {"/dev/shm", std::getenv("TMPDIR"), "/tmp"};
    for (const char* base : bases)
      if (base != nullptr && ::access(base, W_OK | X_OK) == 0) {
        pattern = std::string(base) + "/velmark-differential-XXXXXX";
        break;
      }
    Require(!pattern.empty() && ::mkdtemp(pattern.data()) != nullptr, "no scratch folder");
    std::atexit([] {
      std::error_code ignored;
      fs::remove_all(ScratchFolder(), ignored);
    });
    EndProgramsWith(ThrowProgramEnded);
    return new fs::path(pattern);
  }();
  return *kFolder;
}

// Empties the scratch folder and puts map.txt into it.
void PrepareMapFile(std::string_view map) {
  // A MAP.ERR or out.txt left by the run before would otherwise be read as this run's result.
  for (const fs::directory_entry& entry : fs::directory_iterator(ScratchFolder())) fs::remove_all(entry.path());
  std::ofstream file(ScratchFolder() / "map.txt", std::ios::binary);
  file.write(map.data(), static_cast<std::streamsize>(map.size()));
  Require(file.good(), "cannot write map.txt");
}

std::optional<std::string> ReadScratchFile(const char* name) {
  std::ifstream file(ScratchFolder() / name, std::ios::binary);
  if (!file) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Runs `run` in the scratch folder with the given descriptors (standard
// output, standard error) written to one memory file, and returns what it
// wrote there.
template <typename Run>
std::string InScratchFolder(std::initializer_list<int> captured, Run run) {
  // A memory file takes long output with nobody reading, where a pipe would fill up and block the
  // program.
  const int memory = ::memfd_create("differential-output", 0);
  Require(memory >= 0, "no memory file");
  // Text still buffered from before belongs to the real output and must leave before the
  // descriptors change.
  FlushOut();
  std::fflush(stderr);
  std::vector<int> saved;
  // The duplicates share one file offset, so standard output and standard error land in the order
  // in which they are written, neither overwriting the other.
  for (const int fd : captured) {
    saved.push_back(::dup(fd));
    Require(saved.back() >= 0 && ::dup2(memory, fd) == fd, "cannot capture the output");
  }
  const int folder = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  Require(folder >= 0 && ::chdir(ScratchFolder().c_str()) == 0, "cannot enter the scratch folder");
  try {
    run();
  } catch (const ProgramEnded&) {
  }
  // Flushed while the descriptors still lead to the memory file; later the buffered rest would
  // miss it.
  FlushOut();
  std::fflush(stderr);
  Require(::fchdir(folder) == 0, "cannot leave the scratch folder");
  ::close(folder);
  std::size_t at = 0;
  for (const int fd : captured) {
    ::dup2(saved[at], fd);
    ::close(saved[at++]);
  }
  std::string output(static_cast<std::size_t>(::lseek(memory, 0, SEEK_END)), '\0');
  Require(::pread(memory, output.data(), output.size(), 0) == static_cast<ssize_t>(output.size()), "cannot read");
  ::close(memory);
  return output;
}

}  // namespace

VelcheckRun RunVelcheckOn(std::string_view map) {
  PrepareMapFile(map);
  VelcheckRun run;
  run.Console = InScratchFolder({STDOUT_FILENO}, [] { RunChecker("map.txt"); });
  run.ErrorList = ReadScratchFile("MAP.ERR").value_or("(no MAP.ERR)");
  return run;
}

KeldoranRun RunKeldoranOn(const std::vector<std::string>& arguments, std::string_view map) {
  PrepareMapFile(map);
  MemoryConsole console;
  console.Script("\r");
  UseConsole(console);
  // Nothing is captured, as the screen is in the console object; the call serves for the folder
  // and for catching an early end.
  InScratchFolder({}, [&] { RunSorter(arguments); });
  KeldoranRun run;
  for (int row = 1; row <= MemoryConsole::kRows; ++row) run.Screen.push_back(console.RowText(row));
  run.Source = ReadScratchFile("map.txt");
  run.Target = ReadScratchFile("out.txt");
  return run;
}

std::string RunVelfixOn(std::string_view map) {
  PrepareMapFile(map);
  return InScratchFolder({STDOUT_FILENO, STDERR_FILENO}, [] {
    std::string program = "velfix";
    std::string name = "map.txt";
    char* argv[] = {program.data(), name.data(), nullptr};
    RunVelfix(2, argv);
  });
}

std::vector<Diagnostic> ServerDiagnosticsOf(std::string_view map) {
  using nlohmann::json;
  LspServer server;
  const auto send = [&server](const json& message) {
    // After the last send the queue thus holds only what the didOpen message brought.
    server.Outgoing.clear();
    HandleFrame(server, Frame{Frame::Kind::Message, message.dump(), {}});
  };
  send({{"jsonrpc", "2.0"}, {"id", 1}, {"method", "initialize"}, {"params", {{"capabilities", json::object()}}}});
  send({{"jsonrpc", "2.0"}, {"method", "initialized"}, {"params", json::object()}});
  // The editor decodes the file as code page 437, the server's default.
  std::string text;
  for (const char byte : map)
    if (static_cast<unsigned char>(byte) < 0x80)
      text += byte;
    else
      AppendGlyph(text, byte);
  send({{"jsonrpc", "2.0"},
        {"method", "textDocument/didOpen"},
        {"params",
         {{"textDocument", {{"uri", "file:///map.txt"}, {"languageId", "velmark"}, {"version", 1}, {"text", text}}}}}});
  std::vector<Diagnostic> diagnostics;
  for (const std::string& body : server.Outgoing) {
    const json message = json::parse(body);
    if (message.value("method", "") != "textDocument/publishDiagnostics") continue;
    for (const json& diagnostic : message["params"]["diagnostics"])
      diagnostics.push_back({diagnostic["range"]["start"]["line"].get<long>(), diagnostic["code"].get<std::string>(),
                             diagnostic["message"].get<std::string>()});
  }
  return diagnostics;
}
