#pragma once
// A test fixture with a scratch folder of its own and file helpers in it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "scratch_dir.hpp"

class TempFolder : public ::testing::Test {
 protected:
  std::string PathOf(const std::string& name) const { return (scratch / name).string(); }

  void WriteFile(const std::string& name, const std::string& bytes) const {
    test_support::WriteFileBytes(scratch / name, bytes);
  }

  std::string ReadFile(const std::string& name) const {
    return test_support::ReadFileBytes(scratch / name).value_or("");
  }

  test_support::ScratchDir scratch;
  const std::filesystem::path& folder = scratch.path();
};
