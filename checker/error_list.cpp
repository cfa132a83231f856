#include "error_list.hpp"

#include "program_exit.hpp"
#include "whole_number.hpp"

namespace {

void WriteHeader(ErrorList& list, std::string_view header) {
  WriteTextLine(list.File.Writer, header);
  WriteTextLine(list.File.Writer, "");
}

}  // namespace

void StartErrorList(ErrorList& list, std::string_view name, std::string_view header) {
  if (const int error = BeginReplacement(list.File, name, LinkAtTarget::Replace)) RuntimeError(error);
  WriteHeader(list, header);
}

void RestartErrorList(ErrorList& list, std::string_view header) {
  RestartReplacement(list.File);
  WriteHeader(list, header);
}

void FinishErrorList(ErrorList& list) { CommitReplacement(list.File); }

std::string ErrorMessage(ErrorCode code, std::string_view first, std::string_view second) {
  using namespace ErrorCodes;
  const std::string t1(first);
  const std::string t2(second);
  switch (code) {
    case kCommaMissing: return "',' missing";
    case kCallsignInvalid: return "Invalid callsign " + t1;
    case kLocatorTooLong: return "Locator too long";
    case kTypeValueError: return "Type value error";
    case kWrongTypeValue: return "Wrong type value " + t1;
    case kFrequencyValueError: return "Frequency value error";
    case kRadiusValueError: return "Radius value error";
    case kOpenBracketMissing: return "'(' missing";
    case kCloseBracketMissing: return "')' missing";
    case kLinkCallsignInvalid: return "Invalid Linklist callsign " + t1;
    case kCommentTooLong: return "Comment too long";
    case kNotInLinkList: return t1 + ": not in " + t2 + "'s linklist";
    case kWrongLinkType: return t1 + ": wrong linktyp to " + t2;
    case kNoEntry: return t1 + ": no entry";
    case kDoubleEntry: return t1 + ": double entry";
    default: return "Unknown error";
  }
}

void WriteError(ErrorList& list, ErrorCode code, std::string_view first, std::string_view second) {
  ++list.ErrorCount;
  if (list.Collected) {
    list.Collected->push_back({list.CurrentLine, ErrorMessage(code, first, second)});
    return;
  }
  WriteTextLine(list.File.Writer, FormatNumber(list.CurrentLine, 4) + ": " + ErrorMessage(code, first, second));
}
