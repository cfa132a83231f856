#pragma once
// A test fixture with a scratch folder of its own and file helpers in it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "scratch_dir.hpp"

class TempFolder : public ::testing::Test {
 protected:
  std::string PathOf(const std::string& name) const { return (scratch_ / name).string(); }

  void WriteFile(const std::string& name, const std::string& bytes) const {
    TestSupport::WriteFileBytes(scratch_ / name, bytes);
  }

  std::string ReadFile(const std::string& name) const {
    return TestSupport::ReadFileBytes(scratch_ / name).value_or("");
  }

  TestSupport::ScratchDir scratch_;
  const std::filesystem::path& folder_ = scratch_.Path();
};
