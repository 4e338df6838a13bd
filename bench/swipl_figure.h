// Runs a Prolog program in SWI-Prolog (its main/0, which prints one
// number) and gives that number: the peer's own measure of a benchmark,
// taken by its own clock so that its start-up does not count.
#pragma once

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

namespace velmor::bench {

// The number `program`'s main/0 prints; negative when swipl cannot be run
// or prints none within `timeout_s` seconds.
inline double swipl_figure(const std::string& program, int timeout_s = 300) {
  const std::string file = "/tmp/swipl-figure-" + std::to_string(::getpid()) + ".pl";
  std::ofstream(file) << program;
  const std::string cmd = "timeout " + std::to_string(timeout_s) + " swipl -q -g main -t halt '" + file +
                          "' 2>/dev/null </dev/null";
  double figure = -1;
  if (std::FILE* p = popen(cmd.c_str(), "r")) {
    if (std::fscanf(p, "%lf", &figure) != 1) figure = -1;
    pclose(p);
  }
  std::remove(file.c_str());
  return figure;
}

}  // namespace velmor::bench
