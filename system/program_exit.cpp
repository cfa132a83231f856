#include "program_exit.hpp"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "interrupt_cleanup.hpp"
#include "standard_output.hpp"

namespace {

LineWriter fatalMessageWriter = WriteOutLine;
FatalStopHandler fatalStopHandler = nullptr;
EndHandler endHandler = nullptr;
int endingCode = 0;

// Runs after the exit handlers that the run registers, since it is
// registered before them. The console writes the rows that the run ended on
// from one of them, where a failed write can no longer stop the program: a
// run that would end with 0 ends with 101 then.
void EndWithWriteFailure() {
  if (endingCode == 0 && OutputFailed()) std::_Exit(kWriteFailed);
}

}  // namespace

void WriteFatalMessagesWith(LineWriter writer) { fatalMessageWriter = writer; }

void EndFatalStopsWith(FatalStopHandler handler) { fatalStopHandler = handler; }

void EndProgramsWith(EndHandler handler) { endHandler = handler; }

void EndProgram(int code) {
  endingCode = code;
  FlushOut();
  if (endHandler) endHandler(code);
  std::exit(code);
}

void RuntimeError(int code) {
  const int cause = errno;  // what made the call fail, for the handler's message
  char message[32];
  std::snprintf(message, sizeof message, "Runtime error %03d", code);
  // The stop must still be reported, and with its own code, when standard
  // output is what failed: whatever cannot be written is dropped.
  endingCode = code;
  RemoveNotedFiles();
  DiscardOutputOnFailure();
  errno = cause;
  if (fatalStopHandler) fatalStopHandler(code);
  fatalMessageWriter(message);
  FlushOut();
  std::exit(code);
}

void ExitWithResultOf(int (*body)(int argc, char** argv), int argc, char** argv) {
  std::atexit(EndWithWriteFailure);
  int code = 0;
  try {
    code = body(argc, argv);
  } catch (const std::bad_alloc&) {
    RuntimeError(kOutOfMemory);
  }
  EndProgram(code);
}
