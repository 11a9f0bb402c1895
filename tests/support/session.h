// Seeded random sessions: a driver program plays random user actions on a
// window, seed after seed, and checks what must always hold after each one.
//
// A driver is one program with its own main:
//
//   static void Drive(vtest::Session& s) {
//     MyWindowFixture f;                 // QApplication, windows, sink ...
//     while (s.more()) {                 // false once every action is played
//       switch (s.below(3)) {            //   or a check has failed
//         case 0: s.log("type " + vtest::Session::quoted(text)); ... break;
//         ...
//       }
//       CheckInvariants(f);              // EXPECT_/ASSERT_ as in any test
//     }
//   }
//   int main(int argc, char** argv) { return vtest::session_main(argc, argv, {"editor", 400}, Drive); }
//
// and is registered with varnica_add_session() (cmake/VarnicaTesting.cmake),
// which names it <name>_session, labels it `session` and gives CTest its
// fixed seeds; scripts/soak.sh runs every *_session program on new seeds.
//
// Every random choice must come from the Session (never rand(), time or
// addresses), and every action must be logged with log() before it is
// played, so that a seed replays the same session and its log says what it
// did. Invariant checks use GoogleTest's assertions: the driver body runs
// as one test of its own.
//
// Command line of a driver:
//   (nothing)          the driver's CI seeds (SessionSpec::first_seed, ::seeds)
//   --seeds A-B        seeds A to B inclusive; "A-" runs on until --minutes pass
//   --seed N           replays seed N in this process (under a debugger if
//                      you like), printing each action as it is played
//   --actions N        actions per seed (default SessionSpec::actions)
//   --minutes M        stop starting new seeds after M minutes (soak)
//   --seed-timeout S   a seed that runs longer is killed and counts as failed
//                      (default 300)
//   other arguments go to GoogleTest (--gtest_*)
//
// Each seed of a range runs in a child process, so that an abort, a failed
// assertion of the code, a sanitizer report or a hang ends only that seed.
// For a failed seed the parent prints every action the seed played,
// numbered, and the command line that replays it; at the end it prints one
// line "<name>: S seeds, A actions, F failed". The exit status is 0 when no
// seed failed.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vtest {

// What a driver is and how much its CI run plays.
struct SessionSpec {
  std::string name;         // "editor", "designer" ...: in reports and test names
  int actions = 300;        // actions per seed
  uint64_t first_seed = 1;  // CI seeds: first_seed .. first_seed + seeds - 1
  int seeds = 8;
};

// One seed's session: its random numbers and its action log.
class Session {
 public:
  // `log_fd` receives each logged action as one line (-1: none); `echo`
  // also prints it to standard error as it is played (replay).
  Session(uint64_t seed, int actions, int log_fd, bool echo);

  uint64_t seed() const { return seed_; }
  int actions() const { return actions_; }  // how many this seed plays
  int played() const { return played_; }    // actions logged so far

  // True while actions remain and the test has no failure yet: the loop
  // condition of a driver.
  bool more() const;

  // Logs the action about to be played (one line; control characters and
  // bytes above 126 are written as \xNN) and counts it.
  void log(const std::string& action);
  // Adds a line to the log that is not an action (what a box asked and the
  // answer it got, say): shown indented under the action it belongs to.
  void note(const std::string& text);

  // Random numbers, the same for the same seed on every machine.
  uint64_t next();              // 64 random bits
  int below(int n);             // 0 .. n-1; n > 0
  int between(int lo, int hi);  // lo .. hi inclusive; lo <= hi
  bool chance(int percent);     // true percent times in a hundred
  template <class T>
  const T& pick(const std::vector<T>& items) {  // one of a non-empty list
    return items[static_cast<size_t>(below(static_cast<int>(items.size())))];
  }

  // `text` in double quotes with the log's escapes, for log lines.
  static std::string quoted(const std::string& text);

 private:
  uint64_t seed_;
  int actions_;
  int played_ = 0;
  int log_fd_;
  bool echo_;
  uint64_t state_[4];

  void write_line(const std::string& prefix, const std::string& text);
};

using SessionDriver = std::function<void(Session&)>;

// Runs the seeds the command line asks for (see above) and returns the
// program's exit status.
int session_main(int argc, char** argv, const SessionSpec& spec, const SessionDriver& drive);

// Parses "A-B" or "A-" (open end: `last` becomes UINT64_MAX) into a seed
// range; false when the text is not one.
bool parse_seed_range(const std::string& text, uint64_t* first, uint64_t* last);

}  // namespace vtest
