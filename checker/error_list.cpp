/*
 * Builds the error list in a FileReplacement, which is begun, possibly restarted under another
 * header, and at last committed. Between those calls WriteError turns a code and up to two texts
 * into a message and either writes it to the file or hands it to the Collected vector. The fault
 * count and current line live in the ErrorList, where callers set and read them directly.
 */
#include "error_list.hpp"

#include "dos_path.hpp"
#include "program_exit.hpp"
#include "whole_number.hpp"

namespace {

void WriteHeader(ErrorList& list, std::string_view header) {
  WriteTextLine(list.File.Writer, header);
  WriteTextLine(list.File.Writer, "");
}

}  // namespace

void StartErrorList(ErrorList& list, std::string_view name, std::string_view header) {
  // A case-variant of the list's name is the list of an earlier run: it is replaced.
  if (const int error = BeginReplacement(list.File, ResolveDosName(name), LinkAtTarget::Replace)) RuntimeError(error);
  WriteHeader(list, header);
}

// Only the file's text begins anew: ErrorCount and CurrentLine keep their values.
void RestartErrorList(ErrorList& list, std::string_view header) {
  RestartReplacement(list.File);
  WriteHeader(list, header);
}

void FinishErrorList(ErrorList& list) { CommitReplacement(list.File); }

std::string ErrorMessage(ErrorCode code, std::string_view first, std::string_view second) {
  using enum ErrorCode;
  // Copied because a string literal and a string_view cannot be joined with +.
  const std::string t1(first);
  const std::string t2(second);
  switch (code) {
    case CommaMissing: return "',' missing";
    case CallsignInvalid: return "Invalid callsign " + t1;
    case LocatorTooLong: return "Locator too long";
    case TypeValueError: return "Type value error";
    case WrongTypeValue: return "Wrong type value " + t1;
    case FrequencyValueError: return "Frequency value error";
    case RadiusValueError: return "Radius value error";
    case OpenBracketMissing: return "'(' missing";
    case CloseBracketMissing: return "')' missing";
    case LinkCallsignInvalid: return "Invalid Linklist callsign " + t1;
    case CommentTooLong: return "Comment too long";
    // The first text is the station reported, the second its partner: AB1 and CD2 give "AB1: not
    // in CD2's linklist" when CD2 lacks the link back.
    case NotInLinkList: return t1 + ": not in " + t2 + "'s linklist";
    case WrongLinkType: return t1 + ": wrong linktyp to " + t2;
    case NoEntry: return t1 + ": no entry";
    case DoubleEntry: return t1 + ": double entry";
    default: return "Unknown error";
  }
}

void WriteError(ErrorList& list, ErrorCode code, std::string_view first, std::string_view second) {
  // Counted before the branch, so collected faults count as well.
  ++list.ErrorCount;
  if (list.Collected) {
    list.Collected->push_back({list.CurrentLine, ErrorMessage(code, first, second)});
    return;
  }
  WriteTextLine(list.File.Writer, FormatNumber(list.CurrentLine, 4) + ": " + ErrorMessage(code, first, second));
}
