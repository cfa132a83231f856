#include "program_exit.hpp"

#include <cstdio>
#include <cstdlib>
#include <new>

#include "standard_output.hpp"

namespace {

LineWriter fatalMessageWriter = WriteOutLine;

}  // namespace

void WriteFatalMessagesWith(LineWriter writer) { fatalMessageWriter = writer; }

void EndProgram(int code) {
  FlushOut();
  std::exit(code);
}

void RuntimeError(int code) {
  char message[32];
  std::snprintf(message, sizeof message, "Runtime error %03d", code);
  // The stop must still be reported, and with its own code, when standard
  // output is what failed: whatever cannot be written is dropped.
  DiscardOutputOnFailure();
  fatalMessageWriter(message);
  FlushOut();
  std::exit(code);
}

void RunProgram(int (*body)(int argc, char** argv), int argc, char** argv) {
  int code = 0;
  try {
    code = body(argc, argv);
  } catch (const std::bad_alloc&) {
    RuntimeError(kOutOfMemory);
  }
  EndProgram(code);
}
