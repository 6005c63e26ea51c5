// Console report of a benchmark run followed by chosen ratios of its medians: absolute times
// depend on the machine, ratios of one and the same run are the figures to quote.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

namespace tarvo8::bench {

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // One ratio: the benchmark names of numerator and denominator and the label to print.
  struct Ratio {
    std::string num, den, label;
  };

  // Colours only on a terminal, so that a log file stays plain text.
  explicit RatioReporter(std::vector<Ratio> ratios)
      : ConsoleReporter(isatty(fileno(stdout)) ? OO_Defaults : OO_Tabular), ratios_(std::move(ratios)) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      if (r.run_type != Run::RT_Iteration || r.error_occurred || r.iterations == 0) continue;
      seconds_[r.run_name.function_name].push_back(r.real_accumulated_time /
                                                   static_cast<double>(r.iterations));
    }
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\nRatios of this run (real time per iteration; medians over repetitions):\n");
    for (const Ratio& r : ratios_) {
      const double a = median(r.num);
      const double b = median(r.den);
      if (a > 0.0 && b > 0.0) std::printf("  %-56s %10.4g\n", r.label.c_str(), a / b);
    }
    std::fflush(stdout);
  }

 private:
  double median(const std::string& name) const {
    auto it = seconds_.find(name);
    if (it == seconds_.end() || it->second.empty()) return 0.0;
    std::vector<double> v = it->second;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 == 1 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
  }

  std::vector<Ratio> ratios_;
  std::map<std::string, std::vector<double>> seconds_;
};

}  // namespace tarvo8::bench
