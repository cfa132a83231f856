/*
 * Checks the wording of each message by its code, then how a report reaches the list: as a line of
 * the file, or as an element of a vector once `Collected` is set. The report tests start a list,
 * set `CurrentLine` by hand before each report, and finish the list before its file is read back.
 */
#include "error_list.hpp"

#include <gtest/gtest.h>

#include "error_list_fixture.hpp"

namespace {

TEST(ErrorMessage, EveryCode) {
  struct Case {
    int Code;
    const char* Expected;
  };
  const Case cases[] = {
      {0, "',' missing"},
      {1, "Invalid callsign T1"},
      {2, "Locator too long"},
      {3, "Type value error"},
      {4, "Wrong type value T1"},
      {5, "Frequency value error"},
      {6, "Radius value error"},
      {7, "'(' missing"},
      {8, "')' missing"},
      {9, "Invalid Linklist callsign T1"},
      {10, "Comment too long"},
      {11, "T1: not in T2's linklist"},
      {12, "T1: wrong linktyp to T2"},
      {13, "T1: no entry"},
      {14, "T1: double entry"},
      {15, "Unknown error"},
      {255, "Unknown error"},
  };
  // The cast lets the table go past the named codes: 15 and 255 both give the fallback text.
  for (const Case& c : cases) EXPECT_EQ(ErrorMessage(static_cast<ErrorCode>(c.Code), "T1", "T2"), c.Expected) << c.Code;
  EXPECT_EQ(ErrorMessage(ErrorCode::NotInLinkList, "QQ1AA", "QQ1BB"), "QQ1AA: not in QQ1BB's linklist");
  EXPECT_EQ(ErrorMessage(ErrorCode::WrongLinkType, "QQ1AA", "QQ1BB"), "QQ1AA: wrong linktyp to QQ1BB");
}

using WriteErrorTest = ErrorListFixture;

// Each report carries the current line number, right-aligned in four characters.
TEST_F(WriteErrorTest, RightAlignsTheLineNumberAndCountsEveryLine) {
  // With the 17 characters before it the message has 272, and it must arrive uncut.
  const std::string longText(255, 'X');
  StartList();
  errors_.CurrentLine = 12;
  WriteError(errors_, ErrorCode::LocatorTooLong, "", "");
  errors_.CurrentLine = 0;
  WriteError(errors_, ErrorCode::NoEntry, "QQ9ZZ", "ignored");
  // Five digits don't fit the width of four; the number is written whole and shifts the text.
  errors_.CurrentLine = 10000;
  WriteError(errors_, static_cast<ErrorCode>(200), "a", "b");
  errors_.CurrentLine = 7;
  WriteError(errors_, ErrorCode::CallsignInvalid, longText, "");
  EXPECT_EQ(errors_.ErrorCount, 4);
  EXPECT_EQ(FinishList(), (Reports{"  12: Locator too long", "   0: QQ9ZZ: no entry", "10000: Unknown error",
                                   "   7: Invalid callsign " + longText}));
}

// A collecting list keeps each report's line and message and writes nothing.
TEST_F(WriteErrorTest, ACollectingListKeepsTheReportsInMemory) {
  StartList();
  std::vector<ReportedFault> faults;
  // Set after StartList, which assigns a fresh ErrorList and would clear the pointer.
  errors_.Collected = &faults;
  errors_.CurrentLine = 3;
  WriteError(errors_, ErrorCode::CallsignInvalid, "QQ1AB-1", "");
  errors_.CurrentLine = 0;
  WriteError(errors_, ErrorCode::NoEntry, "QQ9ZZ", "");
  EXPECT_EQ(errors_.ErrorCount, 2);
  ASSERT_EQ(faults.size(), 2u);
  EXPECT_EQ(faults[0].Line, 3);
  EXPECT_EQ(faults[0].Message, "Invalid callsign QQ1AB-1");
  EXPECT_EQ(faults[1].Line, 0);
  EXPECT_EQ(faults[1].Message, "QQ9ZZ: no entry");
  // Called directly because FinishList expects as many lines in the file as `ErrorCount`, here 0
  // against 2.
  FinishErrorList(errors_);
  EXPECT_EQ(ReadFile("T.ERR"), "header\r\n\r\n");
}

}  // namespace
