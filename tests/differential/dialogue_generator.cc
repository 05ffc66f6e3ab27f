#include "tests/differential/dialogue_generator.h"

#include <cstddef>
#include <iterator>

namespace mixcalc::differential {
namespace {

// Tokens at the edges of the double and extended ranges, and tokens that are not figures.
const char* const kEdgeTokens[] = {
    "0",
    "-0",
    "+0",
    ".5",
    "5.",
    "-.",
    "1e400",
    "-1e400",
    "1e-400",
    "4.9406564584124654e-324",
    "2.4703282292062328e-324",
    "2.2250738585072014e-308",
    "1.7976931348623157e308",
    "1.7976931348623158e308",
    "1.18973149535723176502e+4932",
    "1.18973149535723176509e+4932",
    "3.6451995318824746025e-4951",
    "1e5119",
    "1e5120",
    "0e9999",
    "1e-5120",
    "0x10",
    "1,5",
    "abc",
    "+",
    "-",
    "e5",
    "1e",
    "1e+",
    ".",
    "1.5.2",
    "99999999999999999999",
    "18446744073709551615",
    "18446744073709551616",
    "0.005",
    "0.015",
    "0.125",
    "2.675",
    "1e16",
    "9.995",
};

// Exponents where scaling changes its way or the result leaves a range.
const int kEdgeExponents[] = {0,    1,    15,    16,    17,   18,   19,   22,   27,    308,
                              309,  -307, -308,  -324,  -325, 4931, 4932, 4933, -4950, -4951,
                              5119, 5120, -5119, -5120, 16,   -1,   -20,  38,   -45,   100};

}  // namespace

int DialogueGenerator::below(int bound) {
  return static_cast<int>(random_() % static_cast<std::uint64_t>(bound));
}

std::string DialogueGenerator::digits(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += static_cast<char>('0' + below(10));
  return text;
}

// Each random draw is its own statement: the order of draws inside one expression is the
// compiler's choice, and the sequence must not depend on it.
std::string DialogueGenerator::figure() {
  std::string text = below(4) == 0 ? "-" : below(8) == 0 ? "+" : "";
  switch (below(10)) {
    case 0:
    case 1:
    case 2:  // an everyday figure
      text += digits(1 + below(3));
      if (below(2) != 0) text.append(".").append(digits(below(4)));
      return text;
    case 3:
    case 4: {  // many digits around a point
      const std::string whole = digits(below(22));
      const std::string fraction = digits(below(22));
      if (whole.empty() && fraction.empty()) return text.append("7");
      text += whole;
      if (below(3) != 0 || fraction.empty()) text += '.';
      return text.append(fraction);
    }
    case 5:
    case 6: {  // an exponent form, often at a range's edge
      const bool edge = below(2) == 0;
      const int exponent =
          edge ? kEdgeExponents[below(std::size(kEdgeExponents))] : below(12001) - 6000;
      text += digits(1 + below(2));
      if (below(2) != 0) text.append(".").append(digits(below(19)));
      text += below(2) == 0 ? 'E' : 'e';
      if (exponent >= 0 && below(2) == 0) text += '+';
      return text.append(std::to_string(exponent));
    }
    case 7:  // longer than a token can be, so that it is cut
      return text.append(digits(50 + below(30)));
    default:
      return kEdgeTokens[below(std::size(kEdgeTokens))];
  }
}

// Between the figures of one liquid: blanks, and now and then a line end or another blank byte.
std::string DialogueGenerator::blanks() {
  switch (below(12)) {
    case 0:
      return "\n";
    case 1:
      return "\r\n";
    case 2:
      return "\t";
    case 3:
      return std::string(1, static_cast<char>(1 + below(0x20)));
    case 4:
      return "   ";
    default:
      return " ";
  }
}

std::string DialogueGenerator::next_dialogue() {
  const char* line_end = below(3) == 0 ? "\r\n" : "\n";
  const std::string v1 = figure();
  const std::string t1 = figure();
  // A second volume that cancels the first gives a zero volume of the mixture.
  std::string v2 = figure();
  if (below(8) == 0) v2 = v1[0] == '-' ? v1.substr(1) : std::string("-").append(v1);
  const std::string t2 = below(8) == 0 ? t1 : figure();
  std::string text = v1;
  text.append(blanks()).append(t1);
  if (below(6) == 0) text.append(" ").append(figure()).append(" rest of the line");
  text.append(line_end).append(v2).append(blanks()).append(t2).append(line_end);
  if (below(10) != 0) text += line_end;  // the last Enter
  // An input that ends early, or an end-of-file byte inside it.
  if (below(12) == 0) text.resize(static_cast<std::size_t>(below(static_cast<int>(text.size()))));
  if (below(20) == 0 && !text.empty()) {
    text[static_cast<std::size_t>(below(static_cast<int>(text.size())))] = '\x1A';
  }
  return text;
}

}  // namespace mixcalc::differential
