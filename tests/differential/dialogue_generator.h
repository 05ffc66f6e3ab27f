// Standard inputs for whole runs of mixcalc, made from a seed: four figures over one or more lines
// and the last Enter, drawn so that every ending the program has is met often, the answer in both
// of its forms, invalid input, an input that ends early, and each arithmetic fault.
#ifndef MIXCALC_TESTS_DIFFERENTIAL_DIALOGUE_GENERATOR_H_
#define MIXCALC_TESTS_DIFFERENTIAL_DIALOGUE_GENERATOR_H_

#include <cstdint>
#include <random>
#include <string>

namespace mixcalc::differential {

class DialogueGenerator {
 public:
  explicit DialogueGenerator(std::uint64_t seed) : random_(seed) {}

  // The next input; the same seed gives the same sequence on every host.
  std::string next_dialogue();

 private:
  std::string figure();
  std::string digits(int count);
  std::string blanks();
  int below(int bound);

  std::mt19937_64 random_;
};

}  // namespace mixcalc::differential

#endif  // MIXCALC_TESTS_DIFFERENTIAL_DIALOGUE_GENERATOR_H_
