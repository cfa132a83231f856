#pragma once
// Runs of the built velfix, velcheck and the tools on PATH in a scratch folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "run_program.hpp"
#include "scratch_dir.hpp"

inline const std::filesystem::path kVelfix = VELFIX_PATH;

inline test_support::RunResult RunIn(const std::filesystem::path& program, const std::vector<std::string>& args,
                                     const std::filesystem::path& folder) {
  test_support::RunOptions options;
  options.working_dir = folder;
  return test_support::RunAndWait(program, args, options);
}

inline test_support::RunResult RunVelfix(const test_support::ScratchDir& dir, const std::vector<std::string>& args) {
  return RunIn(kVelfix, args, dir.path());
}

// The tool's path on PATH; a missing tool fails the test.
inline std::filesystem::path ToolOnPath(const std::string& name) {
  const std::filesystem::path tool = test_support::ProgramOnPath(name);
  if (tool.empty()) ADD_FAILURE() << name << " is missing: bash scripts/ensure_tools.sh --tests installs it";
  return tool.empty() ? std::filesystem::path("/nonexistent") / name : tool;
}

inline test_support::RunResult RunTool(const std::string& name, const std::vector<std::string>& args,
                                       const std::filesystem::path& folder) {
  return RunIn(ToolOnPath(name), args, folder);
}
