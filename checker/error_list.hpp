#pragma once
// The error list: one line per fault, "NNNN: message", and the fault count.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "file_replacement.hpp"

// Selects an error-list line's message; codes outside the table stand for
// "Unknown error".
enum class ErrorCode : std::uint8_t {
  CommaMissing = 0,
  CallsignInvalid = 1,
  LocatorTooLong = 2,
  TypeValueError = 3,
  WrongTypeValue = 4,
  FrequencyValueError = 5,
  RadiusValueError = 6,
  OpenBracketMissing = 7,
  CloseBracketMissing = 8,
  LinkCallsignInvalid = 9,
  CommentTooLong = 10,
  NotInLinkList = 11,
  WrongLinkType = 12,
  NoEntry = 13,
  DoubleEntry = 14,
};

struct ReportedFault {
  std::int32_t Line = 0;
  std::string Message;
  bool operator==(const ReportedFault&) const = default;
};

struct ErrorList {
  FileReplacement File;
  std::int32_t CurrentLine = 0;  // the line number each report carries
  std::int32_t ErrorCount = 0;
  // When set, reports are kept here instead of being written to the file.
  std::vector<ReportedFault>* Collected = nullptr;
};

// Starts the error list with its header and an empty line. It is written
// beside its name and takes that name only when finished, so that a fatal
// stop leaves the earlier list or none; a symbolic link at its name is
// replaced, not written through. A list that cannot be created is the fatal
// stop with the system's error number.
void StartErrorList(ErrorList& list, std::string_view name, std::string_view header);
// Starts the list again, empty but for the new header and an empty line.
void RestartErrorList(ErrorList& list, std::string_view header);
// Puts the finished list in its place.
void FinishErrorList(ErrorList& list);

std::string ErrorMessage(ErrorCode code, std::string_view first, std::string_view second);

// Counts the fault and writes its line: CurrentLine right-aligned in four
// characters, ": " and the code's message; or keeps the line number and the
// message when the list collects.
void WriteError(ErrorList& list, ErrorCode code, std::string_view first, std::string_view second);
