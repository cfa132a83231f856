/*
 * Hands the command line to RunVelfix by way of ExitWithResultOf.
 */
#include "program_exit.hpp"
#include "velfix_run.hpp"

int main(int argc, char** argv) { ExitWithResultOf(RunVelfix, argc, argv); }
