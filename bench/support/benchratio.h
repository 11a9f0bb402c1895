// Ratios of costs measured beyond a reference session (the session's cost
// with the work less the same session without it). On a loaded machine such
// a cost can come out at or below 0 when the work costs less than the
// sessions vary; a ratio of it then says nothing, and the benchmark prints
// "n/a" with the reason and the ratio of the whole sessions beside it.
#pragma once

#include <string>

// One figure of each measure (for example processor time of the
// environment, with the run-time's, on the clock).
struct BenchCosts {
  double figures[3];
};

// "a / b" as "%7.2f", or "    n/a" when either cost is not above 0.
std::string Bench_RatioCell(double a, double b);

// The line of a ratio beyond the reference: `what` (28 columns wide) and the
// three cells of `beyond_a` over `beyond_b`; when a cell is "n/a", the
// reason, and then always the ratio of the whole sessions `whole_a` over
// `whole_b`. Without a newline.
std::string Bench_RatioLine(const char* what, const BenchCosts& beyond_a, const BenchCosts& beyond_b,
                            const BenchCosts& whole_a, const BenchCosts& whole_b);
