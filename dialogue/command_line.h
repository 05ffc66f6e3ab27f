// The command line: --help and --version, and their short forms -h and -V, are answered as console
// tools answer them; every other argument is ignored, so that scripts that pass something keep
// working.
#ifndef MIXCALC_DIALOGUE_COMMAND_LINE_H_
#define MIXCALC_DIALOGUE_COMMAND_LINE_H_

#include <string_view>

namespace mixcalc::dialogue {

// Plain LF line ends: the text is for people reading a terminal, not the dialogue's bytes. Lines
// fit 80 columns.
inline constexpr std::string_view kHelpText =
    "Usage: mixcalc [-h | --help | -V | --version]\n"
    "Asks, in Russian, for the volume and the temperature of two liquids, reads the\n"
    "figures from standard input and writes the volume and the temperature of their\n"
    "mixture to standard output, with two decimals; then waits for one more Enter.\n"
    "Figures take a decimal point, not a comma: 2.5, -3, 1e3.\n"
    "Any other argument is ignored.\n"
    "\n"
    "  -h, --help     show this help and exit\n"
    "  -V, --version  show the version and exit\n"
    "\n"
    "Exit status: 0 after the answer, 1 after an error report on standard error.\n"
    "More in the manual page: man mixcalc\n";

enum class CommandLineRequest { kDialogue, kHelp, kVersion };

// The first "--help", "-h", "--version" or "-V" among the arguments decides; "--" ends the
// options, and anything else (bundled "-hV" too) is ignored. argv[0], the program's name, is not
// looked at. Example: {"mixcalc", "-x", "-V", "--help"} gives kVersion.
CommandLineRequest read_command_line(int argc, const char* const* argv);

// Answers the command line. Returns only when the run is the dialogue; otherwise writes the help
// or the version text to standard output and ends the process: with 0, or with 1 after a message
// on standard error when the text could not be written.
void answer_command_line(int argc, const char* const* argv);

}  // namespace mixcalc::dialogue

#endif  // MIXCALC_DIALOGUE_COMMAND_LINE_H_
