/*
 * Turns velfix's arguments into a VelfixCommand in one pass from left to right. The first problem
 * ends the pass and comes back as a command with the task Refuse, so the caller looks at Task
 * before anything else. Options fill the command as they are met, while other arguments are
 * gathered and judged only after the loop, so a wrong option is reported before a missing or
 * surplus map file.
 */
#include "velfix_command_line.hpp"

#include <optional>

#include "option_value.hpp"

// The extern declaration in the header gives this constant external linkage, which a const at
// namespace scope would not have by itself.
const char* const kVelfixHelp =
    "Usage: velfix [--write | -o OUT | --check] [--drop-one-sided] [--drop-missing]\n"
    "              [--header N | --header-word WORD] MAPFILE\n"
    "Repairs the link faults of a map file that velcheck reports and that can be\n"
    "repaired: a one-sided link is added back at the partner's line, with its mark.\n"
    "Without --write or -o nothing is changed and the repairs are shown as a unified\n"
    "diff on standard output, for patch -p0 or git apply -p0, and the summary and\n"
    "notes go to standard error. Mistyped links are reported and left.\n"
    "\n"
    "Faulty lines are skipped and reported on standard error as MAPFILE:LINE: message;\n"
    "header lines are neither judged nor reported nor changed.\n"
    "Exit status: 0 nothing left that velcheck's link check would report, 1 something\n"
    "is (a mistyped link, a refused repair, a repair not written), 2 usage error, a\n"
    "file that cannot be read or written, or a map file that changed meanwhile.\n"
    "\n"
    "Options:\n"
    "      --write            save the repaired map file in its place\n"
    "  -o, --output OUT       write the repaired map file to OUT\n"
    "      --check            print only the summary; exit status as above\n"
    "      --drop-one-sided   drop a one-sided link instead of adding it back\n"
    "      --drop-missing     drop the links to stations that have no line\n"
    "      --header N         the first N lines are the header\n"
    "      --header-word WORD the lines up to the first that holds WORD are the header\n"
    "  -h, --help             show this help and end\n"
    "      --version          show the version and end\n";

namespace {

// Starts from a fresh command, so that no setting read before the problem goes along with it.
VelfixCommand Refused(std::string problem) {
  VelfixCommand command;
  command.Task = VelfixCommand::Action::Refuse;
  command.Problem = std::move(problem);
  return command;
}

}  // namespace

VelfixCommand ReadVelfixCommand(const std::vector<std::string>& arguments) {
  using Output = VelfixCommand::Output;
  VelfixCommand command;
  std::vector<std::string> names;
  std::string outputOption;  // the option that chose the output, if any
  bool optionsEnded = false;
  // The problem when an output was chosen before, else empty.
  const auto chooseOutput = [&](Output output, const std::string& option) -> std::string {
    // The first choice is remembered by its option: --write twice is "given twice", and --check
    // after --write gives "--check and --write exclude each other".
    if (outputOption == option) return option + " is given twice";
    if (!outputOption.empty()) return option + " and " + outputOption + " exclude each other";
    outputOption = option;
    command.OutputForm = output;
    return "";
  };
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // A lone "-" is too short for an option and counts as a file name, as does an empty argument,
    // which is refused behind the loop if it is the only name.
    if (optionsEnded || argument.size() < 2 || argument.front() != '-') {
      names.push_back(argument);
    } else if (argument == "--") {
      optionsEnded = true;
    } else if (argument == "-h" || argument == "--help") {
      // Returning here lets help win over whatever follows, even a missing map file; a wrong
      // option in front of it has already been refused.
      command.Task = VelfixCommand::Action::ShowHelp;
      return command;
    } else if (argument == "--version") {
      command.Task = VelfixCommand::Action::ShowVersion;
      return command;
    } else if (argument == "--drop-one-sided") {
      command.Repairs.DropOneSided = true;
    } else if (argument == "--drop-missing") {
      command.Repairs.DropMissing = true;
    } else if (IsHeaderOption(argument)) {
      const std::string problem = ReadHeaderOption(arguments, i, command.Header);
      if (!problem.empty()) return Refused(problem);
    } else if (argument == "--write" || argument == "--check") {
      const std::string problem = chooseOutput(argument == "--write" ? Output::Write : Output::Check, argument);
      if (!problem.empty()) return Refused(problem);
    } else if (IsValueOption(argument, "--output", "-o")) {
      const std::string option = OptionName(argument);
      // The output is chosen before the value is taken, so a second output option is refused as
      // such even when its file name is missing.
      const std::string problem = chooseOutput(Output::Write, option);
      if (!problem.empty()) return Refused(problem);
      const std::optional<std::string> name = TakeOptionValue(arguments, i);
      if (!name) return Refused("option " + argument + " needs a file name");
      command.OutputName = *name;
      // --write and -o set the same OutputForm and differ only in OutputName: an empty name let
      // through here would mean saving over the map file.
      if (command.OutputName.empty()) return Refused("the output file name is empty");
    } else {
      return Refused("unknown option " + argument);
    }
  }
  if (names.empty()) return Refused("no map file given");
  if (names.size() > 1) return Refused("too many arguments");
  command.MapName = names[0];
  if (command.MapName.empty()) return Refused("the map file name is empty");
  return command;
}
