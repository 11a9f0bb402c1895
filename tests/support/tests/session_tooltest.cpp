// The session runner: every seed in a child, a failed seed's actions and its
// replay line printed, replay in this process giving the same actions.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "session.h"
#include "testsupport.h"

namespace {

// SESSIONPROBE_FAULT is always set; an empty value matches no fault mode, so the probe runs
// cleanly.
vtest::RunResult Probe(const std::vector<std::string>& args, const std::string& fault = "") {
  vtest::RunOptions o;
  o.env["SESSIONPROBE_FAULT"] = fault;
  return vtest::run("sessionprobe", args, o);
}

TEST(SessionRunner, PassingSeedsSayHowManyActionsTheyPlayed) {
  vtest::RunResult r = Probe({});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  // The probe's spec is 12 actions from seed 1 over 4 seeds: 4 × 12 = 48. With --actions 5 on
  // seeds 7 to 8 it is 2 × 5 = 10.
  EXPECT_NE(r.out.find("probe: 4 seeds (1..4), 48 actions, 0 failed"), std::string::npos) << r.out;
  r = Probe({"--seeds", "7-8", "--actions", "5"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.out.find("probe: 2 seeds (7..8), 10 actions, 0 failed"), std::string::npos) << r.out;
}

// However the faulty seed ends, the others still run, and the report lists
// the actions up to the fault and the line that replays it.
TEST(SessionRunner, FailedSeedPrintsItsActionsAndReplayLine) {
  // Each case gives a fault mode, extra arguments and the ending the report must name. The hang
  // needs --seed-timeout 1, or the child would run for the default 300 s.
  struct Case {
    const char* fault;
    std::vector<std::string> extra;
    const char* ending;
  };
  const Case cases[] = {
      {"expect", {}, "exited with status 1 after 5 action"},
      {"abort", {}, "ended by signal"},
      {"hang", {"--seed-timeout", "1"}, "ran longer than 1 s and was killed after 5 action"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    std::vector<std::string> args = {"--seeds", "1-4"};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    vtest::RunResult r = Probe(args, c.fault);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.err.find(std::string("=== probe session, seed 3, ") + c.ending), std::string::npos) << r.err;
    // The faulty seed's actions are listed with two spaces of indent, ending at action 5, and the
    // replay line follows at once.
    EXPECT_TRUE(std::regex_search(r.err, std::regex("  5\\. add [0-9]+\n=== replay: .*sessionprobe --seed 3\n")))
        << r.err;
    // A passing seed leaves nothing on standard error.
    EXPECT_EQ(r.err.find("seed 2,"), std::string::npos);
    EXPECT_NE(r.out.find("probe: 4 seeds (1..4), "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(", 1 failed"), std::string::npos) << r.out;
  }
}

TEST(SessionRunner, ReplayPlaysTheSameActionsAndEchoesThem) {
  // The same seed run in a child and replayed in this process; the replay echoes "N. action"
  // without the indent.
  vtest::RunResult failed = Probe({"--seeds", "3-3"}, "expect");
  vtest::RunResult replay = Probe({"--seed", "3"}, "expect");
  EXPECT_NE(replay.exit_code, 0);
  std::smatch m;
  ASSERT_TRUE(std::regex_search(failed.err, m, std::regex("  1\\. (add [0-9]+)\n  2\\. (add [0-9]+)\n"))) << failed.err;
  EXPECT_NE(replay.err.find("1. " + m[1].str() + "\n2. " + m[2].str() + "\n"), std::string::npos) << replay.err;
  // The message of ADD_FAILURE, "total ...", reaches standard output through GoogleTest's report.
  EXPECT_NE(replay.out.find("total "), std::string::npos) << replay.out;
}

TEST(SessionRunner, BadArgumentsAreRefused) {
  // Each must exit with status 2 and name the program: a reversed range, a non-number, zero
  // actions, an open range without --minutes, --seed without a value and an unknown option.
  const std::vector<std::vector<std::string>> bad = {
      {"--seeds", "9-2"}, {"--seeds", "x"}, {"--actions", "0"}, {"--seeds", "5-"}, {"--seed"}, {"--colour", "1"},
  };
  for (const auto& args : bad) {
    vtest::RunResult r = Probe(args);
    EXPECT_EQ(r.exit_code, 2) << args[0];
    EXPECT_NE(r.err.find("sessionprobe"), std::string::npos) << r.err;
  }
}

TEST(SessionRunner, RangesAndRandomNumbers) {
  uint64_t a = 0, b = 0;
  EXPECT_TRUE(vtest::parse_seed_range("5-9", &a, &b));
  EXPECT_EQ(a, 5u);
  EXPECT_EQ(b, 9u);
  // A single number is a range of one seed.
  EXPECT_TRUE(vtest::parse_seed_range("12", &a, &b));
  EXPECT_EQ(a, 12u);
  EXPECT_EQ(b, 12u);
  EXPECT_TRUE(vtest::parse_seed_range("40-", &a, &b));
  EXPECT_EQ(b, UINT64_MAX);
  for (const char* bad : {"", "-", "3-1", "a-b", "1-2-3", "-4"}) EXPECT_FALSE(vtest::parse_seed_range(bad, &a, &b));

  // Two sessions with seed 77 must draw the same numbers, and seed 78 must differ from them
  // somewhere.
  vtest::Session s1(77, 1, -1, false), s2(77, 1, -1, false), other(78, 1, -1, false);
  int hits[3] = {0, 0, 0};
  bool differs = false;
  for (int i = 0; i < 300; ++i) {
    int v = s1.between(-1, 1);
    EXPECT_EQ(v, s2.between(-1, 1));
    ASSERT_TRUE(v >= -1 && v <= 1);
    ++hits[v + 1];
    // The 0 * s2.below(1000) term makes s2 draw whenever s1 does, so the two stay in step for the
    // next between() pair.
    differs = differs || other.below(1000) != s1.below(1000) + 0 * s2.below(1000);
  }
  EXPECT_TRUE(differs);
  // 300 draws over three values give about 100 each; more than 50 for each shows no value is
  // starved.
  for (int h : hits) EXPECT_GT(h, 50);
  // Quote, backslash, newline and a byte above 126 are all written as \xNN with upper-case hex.
  EXPECT_EQ(vtest::Session::quoted("a\"b\\\n\xE9"), "\"a\\x22b\\x5C\\x0A\\xE9\"");
}

}  // namespace
