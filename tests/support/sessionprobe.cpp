// sessionprobe: a session driver without a window, for the tests of the
// session runner. Each action adds a random number to a total; with
// SESSIONPROBE_FAULT set to "expect", "abort" or "hang", the fifth action of
// seed 3 fails a check, aborts or never ends.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

#include "session.h"

namespace {

constexpr uint64_t kFaultySeed = 3;
constexpr int kFaultyAction = 5;
constexpr int kMaxStep = 1000;

void Drive(vtest::Session& s) {
  const char* fault = std::getenv("SESSIONPROBE_FAULT");
  const std::string mode = fault ? fault : "";
  long total = 0;
  while (s.more()) {
    int step = s.between(1, kMaxStep);
    s.log("add " + std::to_string(step));
    total += step;
    if (s.seed() == kFaultySeed && s.played() == kFaultyAction) {
      if (mode == "expect") ADD_FAILURE() << "total " << total;
      if (mode == "abort") std::abort();
      if (mode == "hang")
        for (;;) pause();
    }
    EXPECT_GT(total, 0);
  }
}

}  // namespace

int main(int argc, char** argv) { return vtest::session_main(argc, argv, {"probe", 12, 1, 4}, Drive); }
