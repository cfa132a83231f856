/*
 * Starts the program by passing RunVelmap and the arguments to ExitWithResultOf.
 */
#include "program_exit.hpp"
#include "velmap_run.hpp"

int main(int argc, char** argv) { ExitWithResultOf(RunVelmap, argc, argv); }
