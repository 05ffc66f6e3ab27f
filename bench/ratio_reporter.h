// A console reporter that also pairs each benchmark with its C library counterpart and prints the
// ratio of their CPU times, repetition by repetition: the median and the spread of those ratios.
#ifndef MIXCALC_BENCH_RATIO_REPORTER_H_
#define MIXCALC_BENCH_RATIO_REPORTER_H_

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace mixcalc::bench {

struct RatioPair {
  std::string ours;    // e.g. "reader/ordinary"
  std::string theirs;  // e.g. "strtold/ordinary"
  double target;       // the most the ratio may be; 0 when there is none
};

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // Plain text: the output is read from logs more often than from a terminal.
  RatioReporter() : ConsoleReporter(OO_None) {}

  // Collects every repetition; with several, shows only their aggregates. The ratios need
  // each repetition, so --benchmark_report_aggregates_only must not be given.
  void ReportRuns(const std::vector<Run>& runs) override;

  // Prints one line per pair whose two sides both ran.
  void print_ratios(const std::vector<RatioPair>& pairs) const;

 private:
  // CPU seconds per iteration of each repetition, by benchmark name, in repetition order.
  std::map<std::string, std::vector<double>> times_;
};

}  // namespace mixcalc::bench

#endif  // MIXCALC_BENCH_RATIO_REPORTER_H_
