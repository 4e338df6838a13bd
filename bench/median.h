// The median of a benchmark's figures: one slow round on a loaded machine
// does not decide it.
#pragma once

#include <algorithm>
#include <vector>

namespace velmor::bench {

// The median of `v` (the mean of the middle two for an even count).
// REQUIRES: `v` is not empty.
inline double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace velmor::bench
