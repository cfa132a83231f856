#include <string>
#include <vector>

#include "program_exit.hpp"
#include "sorter_run.hpp"

namespace {

int SorterMain(int argc, char** argv) { return RunSorter(std::vector<std::string>(argv + 1, argv + argc)); }

}  // namespace

int main(int argc, char** argv) { RunProgram(SorterMain, argc, argv); }
