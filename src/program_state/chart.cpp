// The points of the value chart.
#include "program_state/chart.h"

#include "platform_layer/core/numbers.h"

namespace velmor {
template class facts::FactStore<state::gr_count>;
}  // namespace velmor

namespace velmor::state {

void put_graph(ChartState& chart, std::string_view text) {
  // The old points go first, so a text without a usable first line leaves the chart empty.
  chart.remove_all<gr_count>();
  std::uint32_t i = 1;
  for (std::size_t pos = 0;; ++i) {
    const std::size_t lf = text.find('\n', pos);
    // Text after the last line feed is dropped: "5\n7" gives only point 1, with value 5.
    if (lf == std::string_view::npos) return;
    std::string_view line = text.substr(pos, lf - pos);
    if (line.ends_with('\r')) line.remove_suffix(1);
    const auto value = core::read_real_text(line);
    if (!value) return;
    chart.add(gr_count{i, "", "1", *value});
    pos = lf + 1;
  }
}

std::optional<double> chart_value(const ChartState& chart, std::int64_t i) {
  // Compared in 64 bits, so a negative i matches no point instead of wrapping round.
  const auto point = chart.first<gr_count>([&](const gr_count& p) { return p.i == i; });
  if (!point) return std::nullopt;
  return point->value;
}

}  // namespace velmor::state
