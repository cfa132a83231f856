#pragma once
// One run of velmap: the command line, the map file, the picture and the
// summary. Returns the exit status.
int RunVelmap(int argc, char** argv);
