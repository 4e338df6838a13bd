// The chart points read from a graphics record's object text.
#include <gtest/gtest.h>

#include <vector>

#include "program_state/chart.h"

namespace velmor::state {
namespace {

std::vector<double> points(const ChartState& chart) {
  std::vector<double> out;
  std::uint32_t expected = 1;
  chart.for_each<gr_count>([&](const gr_count& p) {
    EXPECT_EQ(p.i, expected++);
    EXPECT_EQ(p.label, "");
    EXPECT_EQ(p.series, "1");
    out.push_back(p.value);
    return false;
  });
  return out;
}

TEST(Chart, ALineANumberUpToTheFirstLineThatIsNone) {
  struct Case {
    const char* text;
    std::vector<double> values;
  };
  const Case cases[] = {
      {"10\n20\n14\n", {10, 20, 14}},
      {"1\n2\n3", {1, 2}},  // text after the last line feed is not read
      {" 7 \n7x\n8\n", {7}},
      {"5\n-3\n2.5e1\n", {5, -3, 25}},
      {"1\r\n2\r\n", {1, 2}},  // lines of a file written with CR LF
      {"1\r\r\n2\n", {}},
      {"\n5\n", {}},
      {"nan\n1\n", {}},
      {"inf\n", {}},
      {"", {}},
  };
  for (const Case& c : cases) {
    ChartState chart;
    chart.add(gr_count{1, "", "1", 99});  // what an earlier record left
    put_graph(chart, c.text);
    EXPECT_EQ(points(chart), c.values) << c.text;
  }
}

TEST(Chart, APointIsFoundByItsNumber) {
  ChartState chart;
  put_graph(chart, "10\n20\n");
  EXPECT_EQ(chart_value(chart, 1), 10.0);
  EXPECT_EQ(chart_value(chart, 2), 20.0);
  for (std::int64_t missing : {0LL, 3LL, -1LL, 4294967297LL})
    EXPECT_EQ(chart_value(chart, missing), std::nullopt) << missing;
}

}  // namespace
}  // namespace velmor::state
