#pragma once
// Text files in the map-file convention. A line ends at CR; an LF right after
// the CR belongs to the line end, an LF anywhere else is an ordinary
// character. At most 255 characters of a line are kept, the rest up to its end
// is skipped. The input ends at its physical end or at a character 26; a last
// line without a line end is still read. Written lines end with CR LF.
//
// A read error is the fatal stop 100, a write error 101, and a failed close
// the fatal stop with the system's error number.
#include <sys/types.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "file_identity.hpp"

struct TextReader {
  int Fd = -1;
  FileIdentity Identity;  // which file is read, as it was when opened
  // Where the bytes come from when set, in place of reading `fd`: it fills at
  // most `room` bytes and returns their number, 0 at the end. Lets tests read
  // from memory in blocks of their choosing.
  std::function<ssize_t(char* into, std::size_t room)> ReadBytes;
  off_t Offset = 0;      // where in the file the next read starts
  off_t EndOfText = -1;  // where in the file the character 26 that ended the text stands, once met
  std::vector<char> Buffer;
  std::size_t Position = 0;
  std::size_t Filled = 0;
  bool PhysicalEnd = false;
};

// False when the file cannot be opened for reading. Only a regular file can:
// a folder, a FIFO or a device cannot.
bool OpenTextForReading(TextReader& reader, std::string_view dosName);
// The same, with the reason of a failure: 0, the system's error number, or
// kNoRegularFile (a FIFO, a device); EISDIR for a folder.
inline constexpr int kNoRegularFile = -1;
int OpenTextWithReason(TextReader& reader, std::string_view dosName);
// The reason in words: the system's, or "not a regular file".
const char* OpenFailureText(int error);
// True when `dosName` names the file that the reader reads, under whatever
// name or link.
bool NamesFileBeingRead(const TextReader& reader, std::string_view dosName);
// Reads at most `room` bytes from the reader's source into `into`, again
// after an interrupt; 0 at the end. A read error is the fatal stop 100.
std::size_t ReadTextBytes(TextReader& reader, char* into, std::size_t room);
// Reads the file's `room` bytes from `ahead` bytes behind where the reader
// stands, fewer only at the file's end, without moving the reader, so that
// workers can read parts of a file side by side (not for `readBytes`).
// -1 on a read error: the caller stops once the workers are done.
ssize_t ReadTextBytesAhead(const TextReader& reader, char* into, std::size_t room, std::size_t ahead);
// Moves the reader past `bytes` read ahead.
void SkipTextBytes(TextReader& reader, std::size_t bytes);

bool AtEndOfText(TextReader& reader);
// Everything from the character 26 that ended the text to the file's end,
// read once the text is; empty when the text ran to the file's end. A read
// error is the fatal stop 100. Not for `ReadBytes`.
std::string ReadTextTail(TextReader& reader);
// Reads the next line into `line`; at the end of the input `line` is empty.
// Returns the length of the whole line, its skipped characters included.
std::size_t ReadTextLine(TextReader& reader, std::string& line);
void CloseText(TextReader& reader);

struct TextWriter {
  int Fd = -1;
  std::string Pending;
  off_t Written = 0;                         // bytes handed to the file
  std::vector<std::string> RemoveOnFailure;  // files that a failed write must not leave behind
};

// 0, or the system's error number when the file cannot be created or emptied
// (ENXIO for a FIFO that nobody reads).
int CreateTextFile(TextWriter& writer, std::string_view dosName);
// 0, or the system's error number when a file that is written through (see
// descriptor_names.hpp) cannot be opened for writing: a descriptor's name
// writes to a copy of that descriptor, at its place (appending, if it does);
// any other file is opened as it is, neither created nor emptied.
int OpenTextWritingThrough(TextWriter& writer, std::string_view dosName);
void WriteText(TextWriter& writer, std::string_view text);
void WriteTextLine(TextWriter& writer, std::string_view text);
void FlushText(TextWriter& writer);
void CloseText(TextWriter& writer);
// Removes the writer's unfinished files and ends with the fatal stop 101.
[[noreturn]] void FailWriting(TextWriter& writer);

// A stretch of a writer's file that one worker writes at its own place, side
// by side with the workers of other stretches, once the writer's own text is
// flushed. After the stretches the writer takes no further text.
struct TextStretch {
  int Fd = -1;
  off_t Start = 0;  // where the stretch starts in the file
  off_t At = 0;     // where the pending text goes
  std::string Pending;
  bool Failed = false;
};

// The stretch that starts `offset` bytes behind what the writer has written.
TextStretch TextStretchAt(const TextWriter& writer, std::size_t offset);
void WriteStretchLine(TextStretch& stretch, std::string_view text);
// The text as it is, without a line end.
void WriteStretchText(TextStretch& stretch, std::string_view text);
// Writes the rest of the stretch; false when a write of it failed.
bool FinishStretch(TextStretch& stretch);
// Counts `bytes` of stretches as written, or ends as FailWriting does when a
// stretch was not written whole.
void JoinStretches(TextWriter& writer, std::size_t bytes, bool allWritten);
