#!/usr/bin/env bash
# Checks that CTest runs every GoogleTest case of a built tree: for each test
# program, the cases it lists (--gtest_list_tests) must each be one CTest
# test. A case whose printed name breaks the discovery (a last backslash
# joins it to the next line, say) would otherwise never run, unnoticed.
#   scripts/check-test-registration.sh [BUILD_DIR]
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$top/build}" && pwd)"
cd "$build"
ctest --show-only=json-v1 >"$build/ctest-tests.json"
python3 - "$build/ctest-tests.json" <<'PY'
import collections, json, os, subprocess, sys

tests = json.load(open(sys.argv[1]))["tests"]
registered = collections.Counter()
for t in tests:
    command = t.get("command") or []
    # A test runs in its own home: the program follows the home's runner
    # and its folder.
    if len(command) > 3 and command[1].endswith("/ownhome.sh"):
        command = command[3:]
    if command and "--gtest_filter" in " ".join(command):
        registered[command[0]] += 1
failed = 0
for program, count in sorted(registered.items()):
    if not os.access(program, os.X_OK):
        continue
    out = subprocess.run([program, "--gtest_list_tests"], capture_output=True, text=True, timeout=60).stdout
    cases = sum(1 for line in out.splitlines() if line.startswith("  ") and line.strip())
    if cases != count:
        print(f"test registration: {os.path.basename(program)} lists {cases} cases, CTest runs {count}")
        failed = 1
print(f"test registration: {len(registered)} programs checked")
sys.exit(failed)
PY
