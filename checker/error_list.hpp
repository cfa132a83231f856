#pragma once
// The error list: one line per fault, "NNNN: message", and the fault count.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "file_replacement.hpp"

using ErrorCode = std::uint8_t;

namespace ErrorCodes {
inline constexpr ErrorCode kCommaMissing = 0;
inline constexpr ErrorCode kCallsignInvalid = 1;
inline constexpr ErrorCode kLocatorTooLong = 2;
inline constexpr ErrorCode kTypeValueError = 3;
inline constexpr ErrorCode kWrongTypeValue = 4;
inline constexpr ErrorCode kFrequencyValueError = 5;
inline constexpr ErrorCode kRadiusValueError = 6;
inline constexpr ErrorCode kOpenBracketMissing = 7;
inline constexpr ErrorCode kCloseBracketMissing = 8;
inline constexpr ErrorCode kLinkCallsignInvalid = 9;
inline constexpr ErrorCode kCommentTooLong = 10;
inline constexpr ErrorCode kNotInLinkList = 11;
inline constexpr ErrorCode kWrongLinkType = 12;
inline constexpr ErrorCode kNoEntry = 13;
inline constexpr ErrorCode kDoubleEntry = 14;
}  // namespace ErrorCodes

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
