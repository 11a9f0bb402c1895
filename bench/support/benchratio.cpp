/*
 * Formats cost ratios for the benchmark reports. Bench_RatioLine builds each line from
 * Bench_RatioCell and spots n/a cells by comparing them with the exact text Bench_RatioCell
 * returns for them.
 */
#include "bench/support/benchratio.h"

#include <cstdio>

std::string Bench_RatioCell(double a, double b) {
  if (!(a > 0 && b > 0)) return "    n/a";
  char cell[32];
  std::snprintf(cell, sizeof cell, "%7.2f", a / b);
  return cell;
}

std::string Bench_RatioLine(const char* what, const BenchCosts& beyond_a, const BenchCosts& beyond_b,
                            const BenchCosts& whole_a, const BenchCosts& whole_b) {
  char head[64];
  std::snprintf(head, sizeof head, "  %-28s", what);
  std::string line = head;
  bool says_nothing = false;
  for (int i = 0; i < 3; ++i) {
    const std::string cell = Bench_RatioCell(beyond_a.figures[i], beyond_b.figures[i]);
    says_nothing = says_nothing || cell == "    n/a";
    line += " " + cell + "  ";
  }
  line += " whole sessions:";
  // substr(2) drops two of the seven columns, so a whole-session cell such as "   1.20" prints as
  // " 1.20" and "    n/a" as "  n/a".
  for (int i = 0; i < 3; ++i) line += " " + Bench_RatioCell(whole_a.figures[i], whole_b.figures[i]).substr(2);
  if (says_nothing)
    line +=
        "  (n/a: a cost beyond the session without the work came out at or below 0, less than "
        "the sessions vary)";
  return line;
}
