#pragma once
// Runs of the built velfix, velcheck and the tools on PATH in a scratch folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "run_program.hpp"
#include "scratch_dir.hpp"

inline const std::filesystem::path kVelfix = VELFIX_PATH;

inline test_support::RunResult RunIn(const std::filesystem::path& program, const std::vector<std::string>& args,
                                     const std::filesystem::path& folder) {
  test_support::RunOptions options;
  options.working_dir = folder;
  return test_support::RunProgram(program, args, options);
}

inline test_support::RunResult RunVelfix(const test_support::ScratchDir& dir, const std::vector<std::string>& args) {
  return RunIn(kVelfix, args, dir.path());
}

// The tool's path on PATH; a missing tool fails the test.
inline std::filesystem::path ToolOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream folders(path ? path : "");
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    const std::filesystem::path candidate = std::filesystem::path(folder) / name;
    if (!folder.empty() && ::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  ADD_FAILURE() << name << " is missing: bash scripts/ensure_tools.sh --tests installs it";
  return "/nonexistent/" + name;
}

inline test_support::RunResult RunTool(const std::string& name, const std::vector<std::string>& args,
                                       const std::filesystem::path& folder) {
  return RunIn(ToolOnPath(name), args, folder);
}
