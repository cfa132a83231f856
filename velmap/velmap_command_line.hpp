#pragma once
// velmap's command line:
//   velmap [--header N | --header-word WORD] MAPFILE [PICTURE]
//   velmap [--header N | --header-word WORD] -o PICTURE MAPFILE
//   velmap --help | --version
#include <string>
#include <vector>

#include "header_block.hpp"

struct VelmapCommand {
  enum class Action { Draw, ShowHelp, ShowVersion, Refuse } Task = Action::Draw;
  std::string MapName;
  std::string PictureName;  // empty: the default beside the map file
  HeaderSetting Header;
  std::string Problem;  // why the command line is refused
};

VelmapCommand ReadVelmapCommandLine(const std::vector<std::string>& arguments);

extern const char* const kVelmapHelp;
