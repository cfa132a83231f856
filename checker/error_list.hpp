#pragma once
// The error list: one line per fault, "NNNN: message", and the fault count.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "file_replacement.hpp"

using ErrorCode = std::uint8_t;

namespace ErrorCodes {
inline constexpr ErrorCode CommaMissing = 0;
inline constexpr ErrorCode CallsignInvalid = 1;
inline constexpr ErrorCode LocatorTooLong = 2;
inline constexpr ErrorCode TypeValueError = 3;
inline constexpr ErrorCode WrongTypeValue = 4;
inline constexpr ErrorCode FrequencyValueError = 5;
inline constexpr ErrorCode RadiusValueError = 6;
inline constexpr ErrorCode OpenBracketMissing = 7;
inline constexpr ErrorCode CloseBracketMissing = 8;
inline constexpr ErrorCode LinkCallsignInvalid = 9;
inline constexpr ErrorCode CommentTooLong = 10;
inline constexpr ErrorCode NotInLinkList = 11;
inline constexpr ErrorCode WrongLinkType = 12;
inline constexpr ErrorCode NoEntry = 13;
inline constexpr ErrorCode DoubleEntry = 14;
}  // namespace ErrorCodes

struct ReportedFault {
  std::int32_t line = 0;
  std::string message;
  bool operator==(const ReportedFault&) const = default;
};

struct ErrorList {
  FileReplacement file;
  std::int32_t CurrentLine = 0;  // the line number each report carries
  std::int32_t ErrorCount = 0;
  // When set, reports are kept here instead of being written to the file.
  std::vector<ReportedFault>* collected = nullptr;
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
