#!/usr/bin/env bash
# Fails when an #include points against the direction the rooms depend on:
#
#   platform <- language <- database <- workbench
#
# A room may include its own headers and those of the rooms to its left.
# dialogs/ may include platform, language and database, and of the
# environment only the plug-in header and the expression evaluator's header in
# workbench/dialogs/ (each plug-in links its own copy of the evaluator). Nothing but
# tests includes a stand-in from tests/peers/ or the helpers of tests/support/,
# and only workbench/ and dialogs/ include Qt. Tests (tests/ and every room's
# tests/ folders) follow the rule of the room they test; bench/ may use any
# room, and Qt to measure the windows against plain Qt widgets.
#
# Inside workbench/ the rooms stand on floors (workbench/README.md):
#
#   1 base  2 framework  3 shell  4 editor, server  5 files
#   6 programs, browse  7 debugger, explorer  8 dialogs  9 tessarine
#
# A room includes its own headers and those of lower floors, never one of
# its own floor or above; a room's tests may include any room. Inside a
# room the models (its own folder and the folders beside view/) include
# nothing of its windows (view/), and in editor/ and programs/ the files
# include each other in no circle (scripts/check-circles.py).
# workbench/base/ includes no Qt. Inside workbench/dialogs/ the dialog model
# (model/) includes of the designer only itself and the plug-in header: it
# reports to undo through an interface of its own.
#   scripts/check-layers.sh          check every tracked and new file
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
cd "$top"

# The environment headers a dialog plug-in may include.
plugin_header_glob='workbench/dialogs/*plugin*.h'
plugin_expr_header='workbench/dialogs/model/expr.h'

# workbench_room FILE: sets $wb_room to the room of a file of workbench/
# and $wb_floor to its floor, or the floor to nothing for a file outside
# every room.
workbench_room() {
  wb_room="${1#workbench/}"
  wb_room="${wb_room%%/*}"
  case "$wb_room" in
    base) wb_floor=1 ;;
    framework) wb_floor=2 ;;
    shell) wb_floor=3 ;;
    editor | server) wb_floor=4 ;;
    files) wb_floor=5 ;;
    programs | browse) wb_floor=6 ;;
    debugger | explorer) wb_floor=7 ;;
    dialogs) wb_floor=8 ;;
    tessarine) wb_floor=9 ;;
    *) wb_floor="" ;;
  esac
}

# rank ROOM: sets $ranked to the position of a room in the chain, or to
# nothing for other rooms.
rank() {
  case "$1" in
    platform) ranked=0 ;;
    language) ranked=1 ;;
    database) ranked=2 ;;
    workbench) ranked=3 ;;
    *) ranked="" ;;
  esac
}

# resolve FROM NAME: sets $target to the file a quoted include names, as a
# path from the top, or to nothing when it is generated or outside the tree.
resolve() {
  local candidate
  target=""
  for candidate in "${1%/*}/$2" "$2" "tests/support/$2"; do
    if [ -f "$candidate" ]; then
      case "$candidate" in
        */../* | ../* | ./* | */./*) target="$(realpath -m --relative-to=. "$candidate")" ;;
        *) target="$candidate" ;;
      esac
      return
    fi
  done
}

is_test() {
  case "$1" in
    tests/* | */tests/*) return 0 ;;
  esac
  return 1
}

failures=0
checked=0
fail() {
  echo "  $1: $2"
  failures=$((failures + 1))
}

mapfile -t files < <(git ls-files --cached --others --exclude-standard \
  '*.cpp' '*.h' '*.c' '*.cc' '*.hpp' '*.y' '*.l' | grep -v '^examples/' || true)
checked=${#files[@]}
while IFS= read -r hit; do
  f="${hit%%:*}"
  line="${hit#*:}"
  room="${f%%/*}"
  rank "$room"
  from_rank="$ranked"
  if [[ "$line" =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\<(Q[A-Za-z0-9_/]*)(\.h)?\> ]]; then
    case "$room" in
      workbench | dialogs | bench) ;;
      *) fail "$f" "includes Qt (<${BASH_REMATCH[1]}>) outside workbench/ and dialogs/" ;;
    esac
    case "$f" in
      workbench/base/*) fail "$f" "includes Qt (<${BASH_REMATCH[1]}>) in workbench/base/" ;;
    esac
    continue
  fi
  [[ "$line" =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\"([^\"]+)\" ]] || continue
  resolve "$f" "${BASH_REMATCH[1]}"
  [ -n "$target" ] || continue
  to_room="${target%%/*}"
  if [ "$room" = workbench ] && [ "$to_room" = workbench ]; then
    workbench_room "$f"
    from_room="$wb_room"
    from_floor="$wb_floor"
    workbench_room "$target"
    if [ "$wb_room" = "$from_room" ]; then
      # A room's models sit in its own folder, their windows in view/: the
      # models include nothing of the windows (a probe drives the windows).
      case "$f" in
        */tests/* | */view/* | */probe/*) ;;
        *)
          case "$target" in
            "workbench/$wb_room/view/"*) fail "$f" "includes $target (a room's models include nothing of its view/)" ;;
          esac
          ;;
      esac
      case "$f" in
        workbench/dialogs/model/tests/*) ;;
        workbench/dialogs/model/*)
          case "$target" in
            workbench/dialogs/model/* | $plugin_header_glob) ;;
            *) fail "$f" "includes $target (the dialog model includes only itself and the plug-in header)" ;;
          esac
          ;;
      esac
      continue
    fi
    # A window's test drives it with the rooms installed around it.
    is_test "$f" && continue
    if [ -z "$from_floor" ] || [ -z "$wb_floor" ]; then
      fail "$f" "includes $target (a folder of workbench/ that is no room: add it to workbench/README.md)"
    elif [ "$wb_floor" -ge "$from_floor" ]; then
      fail "$f" "includes $target (room $wb_room is not below $from_room: workbench/README.md)"
    fi
    continue
  fi
  [ "$to_room" = "$room" ] && [ "$room" != tests ] && continue
  case "$target" in
    tests/peers/* | tests/support/*)
      is_test "$f" || fail "$f" "includes $target (only tests may)"
      continue
      ;;
  esac
  [ "$room" = bench ] && continue
  [ "$room" = tests ] && continue
  rank "$to_room"
  to_rank="$ranked"
  if [ "$room" = dialogs ]; then
    if [ -n "$to_rank" ] && [ "$to_rank" -le 2 ]; then continue; fi
    # shellcheck disable=SC2053
    if [[ "$target" == $plugin_header_glob ]] || [ "$target" = "$plugin_expr_header" ]; then continue; fi
    fail "$f" "includes $target (dialogs/ may use platform, language, database, the plug-in header and expr.h)"
    continue
  fi
  if [ -z "$from_rank" ] || [ -z "$to_rank" ] || [ "$to_rank" -gt "$from_rank" ]; then
    fail "$f" "includes $target (against platform <- language <- database <- workbench)"
  fi
done < <(if [ "$checked" -gt 0 ]; then grep -sHE '^[[:space:]]*#[[:space:]]*include' "${files[@]}" || true; fi)

if [ "$failures" -gt 0 ]; then
  echo "layers: $failures include(s) point the wrong way"
  exit 1
fi
echo "layers: ${checked} files follow platform <- language <- database <- workbench"
# Inside the editor's and the program documents' rooms no file depends on
# another that depends on it again (scripts/check-circles.py).
python3 "$top/scripts/check-circles.py"
