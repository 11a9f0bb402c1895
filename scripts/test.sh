#!/usr/bin/env bash
# Installs what is missing, checks the layout, the include layering, the
# names the rooms' maps give, where process-wide state lives and how long
# functions run, and the command ids,
# builds, checks the documents against the tools and makes the guide's
# pictures (without comparing them), and runs the tests in two compilers'
# builds, each test in a home of its own, the runs in a stand-in user's home
# that they must neither read nor change (scripts/check-own-folders.sh):
#   - GCC, plain (warnings are errors): every test but the random sessions;
#   - Clang, every target with warnings as errors, AddressSanitizer and
#     UndefinedBehaviorSanitizer and the fuzzing targets: every test again;
#   - the seeded random session drivers (label session) on their fixed
#     seeds under both compilers' sanitizers (GCC's build makes only them);
# then runs every fuzzing target of the Clang build for a short fixed time.
# scripts/soak.sh runs the session drivers longer.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
jobs="$(nproc 2>/dev/null || echo 2)"
"$top/scripts/deps.sh"

echo "=== layout check"
"$top/scripts/check-format.sh"

echo "=== layering check"
python3 "$top/scripts/check_circles_test.py"
"$top/scripts/check-layers.sh"

echo "=== maps check (the names the rooms' maps give are in the code)"
python3 "$top/scripts/check-docs.py" --maps

echo "=== state check"
python3 "$top/scripts/check_state_test.py"
python3 "$top/scripts/check-state.py"

echo "=== own folders check (its own cases)"
python3 "$top/scripts/check_own_folders_test.py"

echo "=== command id check"
"$top/scripts/check-command-ids.sh"

# The test builds carry no full debug information (line tables only in the
# sanitizer builds, for their reports): it makes compiling and linking slower
# and the tests do not need it.
echo "=== plain build"
"$top/scripts/build.sh" "$top/build" -DVARNICA_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG"

# Every run below (the tests, the pictures) happens in a stand-in user's home
# with a user's state in it (an auto-save copy, odd settings), with a
# temporary folder of its own: a run that reads or changes a user's home, or
# leaves files in its temporary folder, stops the script at the end
# (scripts/check-own-folders.sh). Both live in a private folder outside the
# tree, where nothing that walks the tree (an editor's indexer, a copy of
# build/) reads them; other work of the user's in the shared temporary
# folder meanwhile is none of the runs'.
echo "=== own folders: a stand-in user's home for the runs"
own_folders="$(mktemp -d "${TMPDIR:-/tmp}/varnica-own-folders.XXXXXX")"
mapfile -t stand_in_home < <("$top/scripts/check-own-folders.sh" plant "$own_folders")
[ "${#stand_in_home[@]}" -gt 0 ] || { echo "own folders: no stand-in home" >&2; exit 1; }
in_stand_in_home() { env "${stand_in_home[@]}" "$@"; }

(cd "$top/build" && in_stand_in_home ctest --output-on-failure -j "$jobs" -LE session)

echo "=== every test case registered"
"$top/scripts/check-test-registration.sh" "$top/build"

echo "=== documents: the tools and options they name, their examples, the guide's pictures"
pictures="$(mktemp -d)"
in_stand_in_home "$top/scripts/pictures.sh" "$pictures" "$top/build" >/dev/null
python3 "$top/scripts/check-docs.py" "$top/build/bin" "$pictures"
rm -rf "$pictures"

# Clang builds every target (tools, libraries, tessarine, plug-ins, tests,
# benchmarks and the fuzzing targets) with the project's warnings as errors,
# with its AddressSanitizer and UndefinedBehaviorSanitizer (whose checks of
# dynamic types and of pointer arithmetic GCC's lack), and runs every test
# there; the fuzzing step below reuses this build.
echo "=== clang build (every target, warnings are errors, sanitizers, fuzzing targets)"
"$top/scripts/build.sh" "$top/build-clang" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DVARNICA_WERROR=ON -DVARNICA_SANITIZE=ON -DVARNICA_FUZZ=ON -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_C_FLAGS_DEBUG="-g1" -DCMAKE_CXX_FLAGS_DEBUG="-g1"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:halt_on_error=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export LSAN_OPTIONS="suppressions=$top/tests/support/lsan.supp:print_suppressions=0"
(cd "$top/build-clang" && in_stand_in_home ctest --output-on-failure -j "$jobs" -LE session)

# GCC's sanitizers see the session drivers too: its sanitizer build makes
# only them and what they run.
echo "=== gcc sanitizer build (the session drivers)"
VARNICA_BUILD_TARGET=sessions "$top/scripts/build.sh" "$top/build-asan" -DVARNICA_SANITIZE=ON -DVARNICA_BENCH=OFF \
  -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_FLAGS_DEBUG="-g1" -DCMAKE_CXX_FLAGS_DEBUG="-g1"

echo "=== session drivers (fixed seeds): gcc's sanitizers, then clang's"
(cd "$top/build-asan" && in_stand_in_home ctest --output-on-failure -j "$jobs" -L session)
(cd "$top/build-clang" && in_stand_in_home ctest --output-on-failure -j "$jobs" -L session)

echo "=== own folders: the runs neither read nor changed the user's home"
"$top/scripts/check-own-folders.sh" check "$own_folders" || {
  echo "own folders: kept in $own_folders" >&2
  exit 1
}
rm -rf "$own_folders"

echo "=== fuzzing (clang, libFuzzer: ${FUZZ_SECONDS:-15}s per target)"
"$top/scripts/fuzz.sh" "$top/build-clang"
