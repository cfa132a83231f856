#pragma once
// Names that stand for files a program must not replace: the names of its
// own open descriptors (/dev/stdout, /dev/fd/N, /proc/self/fd/N, through any
// symbolic links) and files that are no regular files (a terminal, a FIFO,
// a device). Replacing /dev/stdout would replace the file that standard
// output was redirected to, not write to it.
#include <string_view>

// The number of the descriptor that `dosName` names, or -1.
int DescriptorNamed(std::string_view dosName);

// True for a descriptor's name and for an existing file that is no regular
// file: such an output is written through, never replaced.
bool IsWrittenThrough(std::string_view dosName);

// True when `dosName` is where standard output goes: its descriptor's name,
// or the file that it is open on.
bool NamesStandardOutput(std::string_view dosName);
