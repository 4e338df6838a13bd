// A console reporter that prints, after the usual table, the time of each
// benchmark of ours beside its peer's: the benchmarks "<name>_<ours>" and
// "<name>_<peer>" measured in the same run, and their ratio.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  RatioReporter(std::string ours, std::string peer, std::string title)
      : ours_("_" + std::move(ours)), peer_("_" + std::move(peer)), title_(std::move(title)) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    // A peer timed by hand carries the suffix "/manual_time".
    for (const Run& r : runs) {
      std::string name = r.benchmark_name();
      if (const auto at = name.rfind("/manual_time"); at != std::string::npos) name.erase(at);
      times_[name] = r.GetAdjustedRealTime() * unit(r.time_unit);
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\n%s\n", title_.c_str());
    for (const auto& [name, t] : times_) {
      const auto at = name.find(ours_);
      if (at == std::string::npos) continue;
      std::string peer = name;
      peer.replace(at, ours_.size(), peer_);
      if (auto it = times_.find(peer); it != times_.end()) {
        std::printf("  %-36s %12.3f ms %12.3f ms %8.2f\n",
                    name.substr(0, at).append(name.substr(at + ours_.size())).c_str(), t * 1e3,
                    it->second * 1e3, t / it->second);
      }
    }
  }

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
  std::map<std::string, double> times_;
};
