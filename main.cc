/*
 * Handles the command line, then runs the program.
 */
#include "dialogue/command_line.h"
#include "dialogue/mixing_dialogue.h"

int main(int argc, char** argv) {
  mixcalc::dialogue::answer_command_line(argc, argv);
  // If this returns, main yields 0.
  mixcalc::dialogue::run_program();
}
