// The points of the value chart: the numbers of a graphics record's object
// text, read when the record's object window is made and kept for the
// session (after the window is gone too) until the next record's chart is
// read. The built-in bin reads single points.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform_layer/facts/fact_kinds.h"
#include "platform_layer/facts/fact_store.h"

namespace velmor::state {

// chart_state: one gr_count fact a chart point, in data order; `i` counts
// from 1, `label` is always "" and `series` always "1". Never saved.
VELMOR_FACT4(gr_count, std::uint32_t, i, std::string, label, std::string, series, double, value);
using ChartState = facts::FactStore<gr_count>;

// put_graph: the points of a chart data text replace those kept. Each line
// ended by a line feed holds one number (core::read_real_text; one carriage
// return before the line feed is taken as part of the line end); the
// points end at the first line that is no number and at the last line
// feed, and the lines before are kept as points 1, 2, ...
void put_graph(ChartState& chart, std::string_view text);

// The value of the first point numbered `i`; nullopt when there is none.
std::optional<double> chart_value(const ChartState& chart, std::int64_t i);

}  // namespace velmor::state

namespace velmor {
extern template class facts::FactStore<state::gr_count>;
}  // namespace velmor
