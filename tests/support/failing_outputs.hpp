#pragma once
// Standard outputs that take nothing, each made in the child before the
// program starts, with the system's words for the failed write.
#include <fcntl.h>
#include <unistd.h>

namespace TestSupport {

struct FailingOutput {
  const char* Name;
  void (*Setup)();
  const char* Reason;
};

inline const FailingOutput kFailingOutputs[] = {
    {"a full disk", [] { ::dup2(::open("/dev/full", O_WRONLY), STDOUT_FILENO); }, "No space left on device"},
    {"a closed descriptor", [] { ::close(STDOUT_FILENO); }, "Bad file descriptor"},
};

}  // namespace TestSupport
