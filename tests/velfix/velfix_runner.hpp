#pragma once
// Runs of the built velfix, velcheck and the tools on PATH in a scratch folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "run_program.hpp"
#include "scratch_dir.hpp"

inline const std::filesystem::path kVelfix = VELFIX_PATH;

inline TestSupport::RunResult RunIn(const std::filesystem::path& program, const std::vector<std::string>& args,
                                    const std::filesystem::path& folder) {
  TestSupport::RunOptions options;
  options.WorkingDir = folder;
  return TestSupport::RunAndWait(program, args, options);
}

inline TestSupport::RunResult RunVelfix(const TestSupport::ScratchDir& dir, const std::vector<std::string>& args) {
  return RunIn(kVelfix, args, dir.Path());
}

// The tool's path on PATH; a missing tool fails the test.
inline std::filesystem::path ToolOnPath(const std::string& name) {
  const std::filesystem::path tool = TestSupport::ProgramOnPath(name);
  if (tool.empty()) ADD_FAILURE() << name << " is missing: bash scripts/ensure_tools.sh --tests installs it";
  return tool.empty() ? std::filesystem::path("/nonexistent") / name : tool;
}

inline TestSupport::RunResult RunTool(const std::string& name, const std::vector<std::string>& args,
                                      const std::filesystem::path& folder) {
  return RunIn(ToolOnPath(name), args, folder);
}
