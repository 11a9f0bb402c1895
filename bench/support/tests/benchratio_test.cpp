// A ratio of costs beyond a reference session says nothing once either cost
// comes out at or below 0: it is "n/a" with the reason, and the ratio of the
// whole sessions stands beside it.
#include <gtest/gtest.h>

#include <string>

#include "bench/support/benchratio.h"

namespace {

TEST(BenchRatio, ACostAtOrBelowZeroGivesNoRatio) {
  struct Case {
    double a, b;
    const char* cell;
  };
  const Case cases[] = {
      {2.0, 1.0, "   2.00"}, {0.5, 2.0, "   0.25"}, {-0.278, 0.1, "    n/a"}, {0.1, -0.01, "    n/a"},
      {0.0, 0.5, "    n/a"}, {0.5, 0.0, "    n/a"}, {-1.0, -2.0, "    n/a"},
  };
  for (const Case& c : cases) EXPECT_EQ(Bench_RatioCell(c.a, c.b), c.cell) << c.a << " / " << c.b;
}

TEST(BenchRatio, TheLineNamesTheReasonAndShowsTheWholeSessions) {
  // The figures of a loaded machine: the one message came out below the
  // session without output in the first and last measure.
  const BenchCosts many{{0.010, 0.021, 0.030}}, one{{-0.004, 0.007, -0.002}};
  const BenchCosts whole_many{{1.02, 1.50, 2.40}}, whole_one{{1.00, 1.25, 2.40}};
  const std::string line = Bench_RatioLine("ratio:", many, one, whole_many, whole_one);
  EXPECT_EQ(line.find("-"), std::string::npos) << line;
  EXPECT_EQ(
      line.rfind("  ratio:                           n/a      3.00       n/a   whole sessions:  1.02  1.20  1.00", 0),
      0u)
      << line;
  EXPECT_NE(line.find("(n/a: a cost beyond the session without the work came out at or below 0"), std::string::npos);

  const std::string plain = Bench_RatioLine("ratio:", many, many, whole_many, whole_one);
  EXPECT_EQ(plain, "  ratio:                          1.00      1.00      1.00   whole sessions:  1.02  1.20  1.00");
}

}  // namespace
