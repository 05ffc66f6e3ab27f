// The mixing dialogue: two prompts, four figures, the mixture's volume and temperature, one last
// line read.
#ifndef MIXCALC_DIALOGUE_MIXING_DIALOGUE_H_
#define MIXCALC_DIALOGUE_MIXING_DIALOGUE_H_

namespace mixcalc::dialogue {

// Runs the dialogue once; returns at its normal end, after standard output has been flushed and
// checked. Every fault leaves through the top-level fault handler.
void run_mixing_dialogue();

// The whole run: start-up, the dialogue, the shutdown. Never returns.
[[noreturn]] void run_program();

}  // namespace mixcalc::dialogue

#endif  // MIXCALC_DIALOGUE_MIXING_DIALOGUE_H_
