#pragma once
// Running the built velmap and the tools that check its pictures, and the
// small network that the runs draw.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "run_program.hpp"
#include "scratch_dir.hpp"

namespace VelmapRuns {

inline const std::filesystem::path kVelmap = VELMAP_PATH;
inline const std::filesystem::path kMakeMapFile = MAKE_MAP_FILE_PATH;

inline TestSupport::RunResult RunVelmap(const TestSupport::ScratchDir& dir, const std::vector<std::string>& args,
                                        std::function<void()> childSetup = {}) {
  TestSupport::RunOptions options;
  options.WorkingDir = dir.Path();
  options.ChildSetup = std::move(childSetup);
  return TestSupport::RunAndWait(kVelmap, args, options);
}

// Runs a tool in the folder.
inline TestSupport::RunResult RunTool(const std::filesystem::path& tool, const std::vector<std::string>& args,
                                      const TestSupport::ScratchDir& dir) {
  TestSupport::RunOptions options;
  options.WorkingDir = dir.Path();
  return TestSupport::RunAndWait(tool, args, options);
}

inline std::filesystem::path RequiredTool(const std::string& name) {
  const std::filesystem::path tool = TestSupport::ProgramOnPath(name);
  if (tool.empty()) ADD_FAILURE() << name << " is missing: bash scripts/ensure_tools.sh --tests installs it";
  return tool;
}

// A network with every kind of link: AA-BB mutual ('#'), AA to CC one-sided,
// AA-DD with different marks, AA to a station without a line, and EE, which
// has no locator, to AA one-sided.
inline const std::string kNetwork =
    "QQ1AA,JO31AA,1,145.500,20,(QQ1BB#,QQ1CC,QQ1DD$,QQ9ZZ),Hill & <top>\r\n"
    "QQ1BB,JO31AB,2,433.000, ,(QQ1AA#),\r\n"
    "QQ1CC,JO32AA,3, ,5,(),Valley\r\n"
    "QQ1DD,JO41AA,2, , ,(QQ1AA@),Ridge\r\n"
    "QQ1EE, ,1, , ,(QQ1AA),no locator\r\n";

inline const std::string kNetworkSummary =
    "4 stations drawn, 2 not placed, 5 links drawn (2 one-sided, 1 mistyped), 0 lines skipped: ";

}  // namespace VelmapRuns
