// The command line: --help and --version are answered as console tools answer them; every other
// argument is ignored, so that scripts that pass something keep working.
#ifndef MIXCALC_DIALOGUE_COMMAND_LINE_H_
#define MIXCALC_DIALOGUE_COMMAND_LINE_H_

namespace mixcalc::dialogue {

enum class CommandLineRequest { kDialogue, kHelp, kVersion };

// The first "--help" or "--version" among the arguments decides; "--" ends the options, and
// anything else is ignored. argv[0], the program's name, is not looked at.
// Example: {"mixcalc", "-x", "--version", "--help"} gives kVersion.
CommandLineRequest read_command_line(int argc, const char* const* argv);

// Answers the command line. Returns only when the run is the dialogue; otherwise writes the help
// or the version text to standard output and ends the process: with 0, or with 1 after a message
// on standard error when the text could not be written.
void answer_command_line(int argc, const char* const* argv);

}  // namespace mixcalc::dialogue

#endif  // MIXCALC_DIALOGUE_COMMAND_LINE_H_
