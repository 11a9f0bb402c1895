#!/usr/bin/env bash
# Runs every seeded random session driver (the *_session programs) for longer
# than CI does, on seeds CI never plays, in the sanitizer build; prints each
# driver's seeds and actions, and every failed seed's actions and the line
# that replays it.
#   scripts/soak.sh [MINUTES]          (default 10 minutes per driver)
#   SOAK_BUILD=dir                     the build to use (default build-asan;
#                                      built first when SOAK_BUILD is unset)
#   SOAK_JOBS=n                        children per driver at once (default 2)
#   SOAK_FIRST_SEED=n                  first seed (default: from the clock)
#   SOAK_ACTIONS=n                     actions per seed (default: the driver's)
#
# Under load: the window tests (ctest -L gui) many times at once on a busy
# machine, for the faults that only a slow or interrupted event loop shows
# (a timer that fires in the middle of a dialog, a window that goes while an
# event for it waits); prints each failed test with how often it failed and
# its output.
#   scripts/soak.sh gui [RUNS]         RUNS runs of the label at once (default 4)
#   SOAK_BUILD=dir                     as above
#   SOAK_JOBS=n                        tests at once in each run (default 2)
#   SOAK_BUSY=n                        busy loops per processor beside them
#                                      (default 1: with the tests, a load of
#                                      about twice the processors)
#   SOAK_TESTS=regex                   only the window tests it matches
#                                      (ctest -R), to play one suspect often
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
mode=drivers
if [ "${1:-}" = gui ]; then
  mode=gui
  shift
fi
minutes="${1:-10}"
jobs="${SOAK_JOBS:-2}"
if [ -z "${SOAK_BUILD:-}" ]; then
  build="$top/build-asan"
  "$top/scripts/build.sh" "$build" -DVARNICA_SANITIZE=ON -DVARNICA_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_C_FLAGS_DEBUG="-g1" -DCMAKE_CXX_FLAGS_DEBUG="-g1"
else
  build="$SOAK_BUILD"
fi
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:halt_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$top/tests/support/lsan.supp:print_suppressions=0}"
export QT_QPA_PLATFORM=offscreen
export VARNICA_BIN_DIR="$build/bin"

# --- the window tests under load
if [ "$mode" = gui ]; then
  runs="${1:-4}"
  busy_per_cpu="${SOAK_BUSY:-1}"
  cpus="$(nproc 2>/dev/null || echo 2)"
  work="$(mktemp -d "${TMPDIR:-/tmp}/soak-gui.XXXXXX")"
  busy=()
  stop_busy() { [ "${#busy[@]}" -eq 0 ] || kill "${busy[@]}" 2>/dev/null || true; }
  trap stop_busy EXIT
  for ((i = 0; i < cpus * busy_per_cpu; ++i)); do
    (while :; do :; done) &
    busy+=("$!")
  done
  echo "=== soak gui: $runs run(s) of ctest -L gui at once, $jobs test(s) each, $((cpus * busy_per_cpu)) busy loop(s) on $cpus processor(s); logs in $work"
  only=()
  if [ -n "${SOAK_TESTS:-}" ]; then only=(-R "$SOAK_TESTS"); fi
  runners=()
  for ((r = 0; r < runs; ++r)); do
    (cd "$build" && ctest -L gui "${only[@]}" -j "$jobs" --output-on-failure --output-log "$work/run.$r.ctest" \
      >"$work/run.$r.log" 2>&1) &
    runners+=("$!")
  done
  status=0
  for p in "${runners[@]}"; do
    wait "$p" || status=1
  done
  stop_busy
  busy=()
  # Each failed test, with how many of the runs it failed in.
  grep -h -E '^[[:space:]]*[0-9]+ - .* \(' "$work"/run.*.log | sed -E 's/^[[:space:]]*[0-9]+ - //' | sort | uniq -c |
    sort -rn >"$work/failed" || true
  for log in "$work"/run.*.log; do
    grep -h -E 'tests passed, [0-9]+ tests failed out of' "$log" || { echo "$(basename "$log"): no summary"; status=1; }
  done
  if [ -s "$work/failed" ]; then
    echo "=== failed (runs: test (how)):"
    cat "$work/failed"
    echo "=== their output: $work/run.*.ctest"
    status=1
  fi
  exit "$status"
fi

# CI plays the low seeds; a soak starts far above them, at a seed taken from
# the clock unless one is given, and each child of a driver gets its own
# stretch of a billion seeds.
first="${SOAK_FIRST_SEED:-$(( $(date +%s) * 1000 ))}"
stride=1000000000
extra=()
if [ -n "${SOAK_ACTIONS:-}" ]; then extra=(--actions "$SOAK_ACTIONS"); fi

mapfile -t drivers < <(find "$build/bin" -maxdepth 1 -type f -name '*_session' -perm -u+x | sort)
if [ "${#drivers[@]}" -eq 0 ]; then
  echo "no *_session programs in $build/bin" >&2
  exit 2
fi
work="$(mktemp -d "${TMPDIR:-/tmp}/soak.XXXXXX")"
echo "=== soak: ${#drivers[@]} driver(s), $minutes minute(s), $jobs child(ren) each, from seed $first; logs in $work"
pids=()
for d in "${drivers[@]}"; do
  for ((j = 0; j < jobs; ++j)); do
    seed=$((first + j * stride))
    log="$work/$(basename "$d").$j.log"
    "$d" --seeds "$seed-" --minutes "$minutes" "${extra[@]}" >"$log" 2>&1 &
    pids+=("$!")
  done
done
status=0
for p in "${pids[@]}"; do
  wait "$p" || status=1
done
for log in "$work"/*.log; do
  grep -E '^[a-z]+: [0-9]+ seeds' "$log" || { echo "$(basename "$log"): no summary (see $log)"; status=1; }
done
# Figures per driver: seeds and actions summed over its children.
awk '/^[a-z]+: [0-9]+ seeds/ { n[$1] += $2; a[$1] += $(NF-3); f[$1] += $(NF-1) }
     END { for (k in n) printf "=== total %s %d seeds, %d actions, %d failed\n", k, n[k], a[k], f[k] }' "$work"/*.log
if [ "$status" -ne 0 ]; then
  echo "=== failures:"
  grep -h -A100000 -E '^=== .* session, seed' "$work"/*.log | grep -v -E '^\[' || true
fi
exit "$status"
