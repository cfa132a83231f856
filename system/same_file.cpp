/*
 * Compares the files behind two names by device and inode, not by spelling.
 */
#include "same_file.hpp"

#include <sys/stat.h>

#include <string>

#include "dos_path.hpp"

bool NameSameFile(std::string_view readName, std::string_view writtenName) {
  struct stat read;
  struct stat written;
  // Both structs start uninitialised, so the stat calls must succeed first.
  return ::stat(ResolveDosName(readName).c_str(), &read) == 0 &&
         ::stat(WrittenPath(writtenName).c_str(), &written) == 0 && read.st_dev == written.st_dev &&
         read.st_ino == written.st_ino;
}
