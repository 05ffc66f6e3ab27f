/*
 * Collects CPU times while benchmarks run and afterwards prints how paired benchmarks compare.
 * ReportRuns files each usable repetition in times_ under its benchmark's name and passes a
 * thinned list on to the console. print_ratios only reads times_, so it has to be called after the
 * run.
 */
#include "bench/ratio_reporter.h"

#include <algorithm>
#include <cstdio>

namespace mixcalc::bench {

void RatioReporter::ReportRuns(const std::vector<Run>& runs) {
  std::vector<Run> shown;
  for (const Run& run : runs) {
    if (run.run_type == Run::RT_Aggregate || run.repetitions <= 1) shown.push_back(run);
    // Aggregates are left out because they would count the same repetitions twice, and a run
    // without iterations would divide by zero below.
    if (run.run_type != Run::RT_Iteration || run.error_occurred || run.iterations == 0) continue;
    times_[run.run_name.function_name].push_back(run.cpu_accumulated_time /
                                                 static_cast<double>(run.iterations));
  }
  if (!shown.empty()) ConsoleReporter::ReportRuns(shown);
}

void RatioReporter::print_ratios(const std::vector<RatioPair>& pairs) const {
  std::printf("\nRatios of CPU time per item, repetition by repetition (median [min, max]):\n");
  for (const RatioPair& pair : pairs) {
    const auto ours = times_.find(pair.ours);
    const auto theirs = times_.find(pair.theirs);
    if (ours == times_.end() || theirs == times_.end()) continue;
    // With interleaved repetitions, repetition i of one side ran close in time to repetition i
    // of the other, so pairing them cancels most of the machine's drift.
    const std::size_t count = std::min(ours->second.size(), theirs->second.size());
    std::vector<double> ratios;
    for (std::size_t i = 0; i < count; ++i) {
      if (theirs->second[i] > 0) ratios.push_back(ours->second[i] / theirs->second[i]);
    }
    if (ratios.empty()) continue;
    std::sort(ratios.begin(), ratios.end());
    const std::size_t n = ratios.size();
    // With an even count the two middle ratios are averaged: 0.4, 0.5, 0.6 and 0.9 give (0.5 +
    // 0.6) / 2 = 0.55.
    const double median = n % 2 == 1 ? ratios[n / 2] : (ratios[n / 2 - 1] + ratios[n / 2]) / 2;
    std::printf("  %-26s / %-26s %7.3f [%.3f, %.3f] over %zu", pair.ours.c_str(),
                pair.theirs.c_str(), median, ratios.front(), ratios.back(), n);
    if (pair.target > 0) {
      std::printf("  (target <= %.2f: %s)", pair.target, median <= pair.target ? "met" : "missed");
    }
    std::printf("\n");
  }
}

}  // namespace mixcalc::bench
