#!/usr/bin/env bash
# Every benchmark once at its full size, one after another, with the
# machine's load before each: the figures of docs/benchmarks.md are taken
# in one such run on one machine. Takes about a quarter of an hour.
#   bench/all.sh [BUILD_DIR]     (default: build)
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$top/build}"
bin="$build/bin"
export QT_QPA_PLATFORM=offscreen
run() {
  echo "=== $* (load $(cut -d' ' -f1 /proc/loadavg))"
  "$@" 2>&1 | grep -v -e '^QStandardPaths:' -e 'propagateSizeHints'
}
run "$top/bench/store/compare.sh" "$build" 21
for bench in bench_store bench_codegen bench_programs bench_progopen bench_textobj bench_editor bench_startup \
  bench_output bench_fileopen bench_explorer bench_explorelist bench_registry bench_profilelists \
  bench_variables bench_debugsession bench_designer bench_dialogs bench_schema bench_catadmin \
  bench_dbclient bench_dbexport; do
  run "$bin/$bench"
done
run "$top/bench/dbexport/roundtrip.sh" "$build"
