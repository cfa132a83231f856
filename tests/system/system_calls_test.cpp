#include "system_calls.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>

#include <cerrno>

namespace {

TEST(SystemCalls, OnlyThePlannedCallFailsWithThePlannedError) {
  PlanSystemCallFault(SystemCall::Open, 2, ENOSPC);
  const int first = SysOpen("/dev/null", O_RDONLY);
  ASSERT_GE(first, 0);
  errno = 0;
  EXPECT_EQ(SysOpen("/dev/null", O_RDONLY), -1);
  EXPECT_EQ(errno, ENOSPC);
  const int third = SysOpen("/dev/null", O_RDONLY);
  EXPECT_GE(third, 0);
  EXPECT_EQ(SystemCallsMade(SystemCall::Open), 3);
  EXPECT_EQ(SystemCallsMade(SystemCall::Close), 0);

  PlanSystemCallFault(SystemCall::Close, 1, EIO);
  EXPECT_EQ(SysClose(first), -1);
  EXPECT_EQ(errno, EIO);
  EXPECT_EQ(SysClose(first), -1) << "the failed close still released the descriptor";
  EXPECT_EQ(errno, EBADF);
  PlanSystemCallFault(SystemCall::Close, 0, 0);
  EXPECT_EQ(SysClose(third), 0);
}

}  // namespace
