#pragma once
// While a file is being replaced, the files that the unfinished save has put
// on disk (a named temporary file, a target it created) must not outlive an
// INT, TERM or HUP: the handler removes them, then lets the signal take the
// action it had before (which ends the program). The handler only unlinks
// paths noted beforehand, so it does nothing that is unsafe in a handler.
#include <signal.h>

#include <string>

// Installs the handlers; a signal that is ignored stays ignored. Calling it
// again while they are installed changes nothing.
void StartInterruptCleanup();
// Forgets the noted paths and gives the signals their earlier handling back.
void StopInterruptCleanup();

// Notes a path for the handler to remove, or forgets all of them. Call these
// while the signals are held, together with the call that makes or moves
// the file, so that the file and its note come and go as one.
void RemoveOnInterrupt(const std::string& path);
void ForgetInterruptRemovals();

// Removes the noted paths at once and forgets them: a fatal stop leaves no
// unfinished save behind either.
void RemoveNotedFiles();

// Holds INT, TERM and HUP back while it lives; one that comes meanwhile is
// taken when it ends.
struct InterruptsHeld {
  InterruptsHeld();
  ~InterruptsHeld();
  InterruptsHeld(const InterruptsHeld&) = delete;
  InterruptsHeld& operator=(const InterruptsHeld&) = delete;
  sigset_t Previous;
};
