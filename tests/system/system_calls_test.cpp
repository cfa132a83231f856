/*
 * Checks the planned faults that make a chosen system call fail on demand, with real descriptors
 * on /dev/null. A plan names the kind of call, which call of that kind fails, counted from 1, and
 * the errno it leaves. Plans and counts outlast the call that sets them, so a plan with 0 is
 * needed to turn a fault off.
 */
#include "system_calls.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>

#include <cerrno>

namespace {

TEST(SystemCalls, OnlyThePlannedCallFailsWithThePlannedError) {
  PlanSystemCallFault(SystemCall::Open, 2, ENOSPC);
  const int first = SysOpen("/dev/null", O_RDONLY);
  ASSERT_GE(first, 0);
  // Cleared so that an old value cannot pass for the planned ENOSPC.
  errno = 0;
  EXPECT_EQ(SysOpen("/dev/null", O_RDONLY), -1);
  EXPECT_EQ(errno, ENOSPC);
  const int third = SysOpen("/dev/null", O_RDONLY);
  EXPECT_GE(third, 0);
  EXPECT_EQ(SystemCallsMade(SystemCall::Open), 3);
  EXPECT_EQ(SystemCallsMade(SystemCall::Close), 0);

  // The new plan restarts the count, so the next close is number 1.
  PlanSystemCallFault(SystemCall::Close, 1, EIO);
  EXPECT_EQ(SysClose(first), -1);
  EXPECT_EQ(errno, EIO);
  // This is close number 2, which the plan lets through: EBADF comes from the system itself.
  EXPECT_EQ(SysClose(first), -1) << "the failed close still released the descriptor";
  EXPECT_EQ(errno, EBADF);
  PlanSystemCallFault(SystemCall::Close, 0, 0);
  EXPECT_EQ(SysClose(third), 0);
}

// Each kind keeps its own plan, so that a run can meet two faults at once;
// a new plan restarts every count.
TEST(SystemCalls, PlansOfDifferentKindsHoldTogether) {
  PlanSystemCallFault(SystemCall::OpenUnnamed, 1, EOPNOTSUPP);
  PlanSystemCallFault(SystemCall::Open, 2, EACCES);
  EXPECT_EQ(SysOpenUnnamed("/tmp", 0600), -1);
  EXPECT_EQ(errno, EOPNOTSUPP);
  const int first = SysOpen("/dev/null", O_RDONLY);
  EXPECT_GE(first, 0);
  EXPECT_EQ(SysOpen("/dev/null", O_RDONLY), -1);
  EXPECT_EQ(errno, EACCES);
  // The call that failed by plan is counted too.
  EXPECT_EQ(SystemCallsMade(SystemCall::Open), 2);
  EXPECT_EQ(SystemCallsMade(SystemCall::OpenUnnamed), 1);
  PlanSystemCallFault(SystemCall::Open, 0, 0);
  PlanSystemCallFault(SystemCall::OpenUnnamed, 0, 0);
  EXPECT_EQ(SystemCallsMade(SystemCall::Open), 0);
  const int again = SysOpen("/dev/null", O_RDONLY);
  EXPECT_GE(again, 0) << "a cleared plan fails nothing";
  SysClose(first);
  SysClose(again);
}

}  // namespace
