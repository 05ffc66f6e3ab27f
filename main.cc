#include "dialogue/mixing_dialogue.h"

int main() { mixcalc::dialogue::run_program(); }
