// A console reporter that prints, after the usual table, the time of each
// benchmark of ours beside its peer's: the benchmarks "<name>_<ours>" and
// "<name>_<peer>" measured in the same run, and their ratio. Each figure is
// the median of the benchmark's repetitions (--benchmark_repetitions=N; one
// run without it), so one slow repetition on a loaded machine does not
// decide the ratio. Aggregate rows (mean, median, deviation) are not read.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "median.h"

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  RatioReporter(std::string ours, std::string peer, std::string title)
      : ours_("_" + std::move(ours)), peer_("_" + std::move(peer)), title_(std::move(title)) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    // A peer timed by hand carries the suffix "/manual_time".
    for (const Run& r : runs) {
      if (r.run_type != Run::RT_Iteration || r.error_occurred) continue;
      std::string name = r.benchmark_name();
      if (const auto at = name.rfind("/manual_time"); at != std::string::npos) name.erase(at);
      times_[name].push_back(r.GetAdjustedRealTime() * unit(r.time_unit));
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\n%s\n", title_.c_str());
    std::printf("  %-36s %16s %16s %8s\n", "workload (medians)", "ours", "peer", "ratio");
    for (auto& [name, ours] : times_) {
      const auto at = name.find(ours_);
      if (at == std::string::npos) continue;
      std::string peer = name;
      peer.replace(at, ours_.size(), peer_);
      auto it = times_.find(peer);
      if (it == times_.end()) continue;
      const double t = velmor::bench::median(ours);
      const double p = velmor::bench::median(it->second);
      std::printf("  %-36s %13.2f us %13.2f us %8.2f\n",
                  name.substr(0, at).append(name.substr(at + ours_.size())).c_str(), t * 1e6, p * 1e6, t / p);
    }
    for (const auto& [small, large] : growths_) {
      std::printf("  growth from %s to %s:", small.c_str(), large.c_str());
      for (const std::string& side : {ours_, peer_}) {
        const auto a = times_.find(small + side), b = times_.find(large + side);
        if (a != times_.end() && b != times_.end())
          std::printf(" %s %.2f", side.c_str() + 1,
                      velmor::bench::median(b->second) / velmor::bench::median(a->second));
      }
      std::printf("\n");
    }
  }

  // Also prints how many times the workload `large` takes the time of
  // `small`, for each side.
  void add_growth(std::string small, std::string large) { growths_.emplace_back(std::move(small), std::move(large)); }

 private:
  static double unit(benchmark::TimeUnit u) {
    switch (u) {
      case benchmark::kNanosecond: return 1e-9;
      case benchmark::kMicrosecond: return 1e-6;
      case benchmark::kMillisecond: return 1e-3;
      default: return 1;
    }
  }
  std::string ours_, peer_, title_;
  std::vector<std::pair<std::string, std::string>> growths_;
  std::map<std::string, std::vector<double>> times_;
};
