#!/usr/bin/env bash
# scripts/check-command-ids.sh on small trees of one file each: every way of
# declaring an id outside the catalogue, or of writing a command or help id
# as a literal, is refused; names, comparisons, comments, ordinary numbers
# and tests pass.
#   commandids_check.sh SOURCE_DIR
set -euo pipefail
source_dir="$1"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

# One case: the expected verdict (pass or refuse), where the file goes, and
# its text.
cases=(
  "pass|workbench/room/names.cpp|int a = ID_APP_EXIT; // enum { IDD = 4 } in a comment"
  "pass|workbench/room/compare.cpp|bool f(int a) { return a == ID_APP_EXIT || ID_APP_EXIT == a; }"
  "pass|workbench/room/derived.h|enum { kFirst = ID_FILE_NEW_FIRST, kNext = ID_FILE_NEW_FIRST + 1 };"
  "pass|workbench/room/ordinary.cpp|const int ms = 1000; const int rows = 999;"
  "pass|workbench/room/tests/literal_test.cpp|enum { ID_MINE = 5 }; long h = 131240; int c = 57600;"
  "refuse|workbench/room/dialog.h|class D { enum { IDD = 175 }; };"
  "refuse|workbench/room/controls.h|enum { IDC_NAME = 1002, IDC_OTHER };"
  "refuse|workbench/room/later.h|enum Ids {
  kFirst = 0,
  ID_SECOND
};"
  "refuse|workbench/room/define.h|#define IDR_THING 7"
  "refuse|workbench/room/constant.h|constexpr int ID_TIMER = 1;"
  "refuse|workbench/room/command.cpp|int c = 57600;"
  "refuse|workbench/room/help.cpp|unsigned long h = 131240;"
  "refuse|workbench/room/helphex.cpp|unsigned long h = 0x200a8;"
  "refuse|workbench/room/message.cpp|int m = 0x715;"
)

failures=0
n=0
for c in "${cases[@]}"; do
  n=$((n + 1))
  verdict="${c%%|*}"
  rest="${c#*|}"
  path="${rest%%|*}"
  text="${rest#*|}"
  tree="$scratch/$n"
  mkdir -p "$tree/scripts" "$tree/workbench/framework" "$(dirname "$tree/$path")"
  cp "$source_dir/scripts/check-command-ids.sh" "$tree/scripts/"
  cp "$source_dir/workbench/framework/fwcommandids.h" "$tree/workbench/framework/"
  printf '%s\n' "$text" >"$tree/$path"
  git -C "$tree" init -q
  if out="$(bash "$tree/scripts/check-command-ids.sh" 2>&1)"; then got=pass; else got=refuse; fi
  if [ "$got" != "$verdict" ]; then
    echo "case $n ($path): expected $verdict, the check said $got:"
    printf '%s\n' "$out"
    failures=$((failures + 1))
  elif [ "$got" = refuse ] && ! grep -q "$path" <<<"$out"; then
    echo "case $n ($path): refused without naming the file:"
    printf '%s\n' "$out"
    failures=$((failures + 1))
  fi
done
echo "commandids_check: $n cases, $failures failed"
[ "$failures" -eq 0 ]
