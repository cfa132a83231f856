#pragma once
// One run of velfix: the command line, the map file, the repairs, the diff or
// the save, and the summary. Returns the exit status.
int RunVelfix(int argc, char** argv);
