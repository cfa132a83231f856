/*
 * Compares device and inode, as inode numbers repeat across devices; a failed stat gives false
 * before its struct is read.
 */
#include "same_file.hpp"

#include <sys/stat.h>

#include <string>

#include "dos_path.hpp"

bool NameSameFile(std::string_view firstDosName, std::string_view secondDosName) {
  struct stat first;
  struct stat second;
  return ::stat(ResolveDosName(firstDosName).c_str(), &first) == 0 &&
         ::stat(ResolveDosName(secondDosName).c_str(), &second) == 0 && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}
