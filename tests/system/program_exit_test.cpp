#include "program_exit.hpp"

#include <gtest/gtest.h>

#include <new>

#include "standard_output.hpp"

namespace {

int RunsOutOfMemory(int, char**) { throw std::bad_alloc(); }
int EndsWithSeven(int, char**) { return 7; }

TEST(ProgramExit, FatalStopPrintsThreeDigitsAndExitsWithTheCode) {
  EXPECT_EXIT(RuntimeError(21), testing::ExitedWithCode(21), "");
  testing::internal::CaptureStdout();
  // The death test runs in a child; check the message text in this process's
  // own output through a child that shares the captured stdout.
  EXPECT_EXIT(
      {
        WriteOut("before ");
        RuntimeError(101);
      },
      testing::ExitedWithCode(101), "");
  const std::string output = testing::internal::GetCapturedStdout();
  EXPECT_EQ(output, "before Runtime error 101\n");
}

TEST(ProgramExit, ExhaustedMemoryIsTheFatalStop203) {
  EXPECT_EXIT(ExitWithResultOf(RunsOutOfMemory, 0, nullptr), testing::ExitedWithCode(203), "");
  EXPECT_EXIT(ExitWithResultOf(EndsWithSeven, 0, nullptr), testing::ExitedWithCode(7), "");
}

}  // namespace
