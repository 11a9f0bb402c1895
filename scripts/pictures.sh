#!/usr/bin/env bash
# Photographs tessarine's windows for the user's guide: each picture is made
# offscreen from the built program, on samples of examples/ and the stand-in
# servers, into docs/pictures/ (or the folder given). Run it again after a
# window changed; scripts/test.sh runs it into a scratch folder to see that
# every picture is still made (no pixels are compared).
#   scripts/pictures.sh [OUT_DIR] [BUILD_DIR]
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
out="$(mkdir -p "${1:-$top/docs/pictures}" && cd "${1:-$top/docs/pictures}" && pwd)"
build="$(cd "${2:-$top/build}" && pwd)"
bin="$build/bin"
examples="$top/examples"
work="$(mktemp -d)"
# demo_start VAR NAME PROGRAM [ARGS...], as the demo's steps start a stand-in.
BIN="$bin" WORK="$work"
source "$examples/demo.d/lib/common.sh"
trap 'kill "${demo_servers[@]}" 2>/dev/null || true; rm -rf "$work"' EXIT
# A home of its own: no settings or auto-save copies of the user's or of an
# earlier run reach the pictures.
source "$top/tests/support/ownhome-lib.sh"
own_home "$work/home"
export QT_QPA_PLATFORM=offscreen
export VARNICA_SNAPSHOT_SIZE=1100x720

# profile NAME [LINES...]: a fresh settings folder that knows the build's
# plug-ins; prints its path.
profile() {
  local dir="$work/registry-$1"
  shift
  mkdir -p "$dir"
  {
    printf 'REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Orvantis\\QX Varnica\\Directories]\n"lib"="%s"\n\n' "$build/lib"
    printf '%s\n' "$@"
  } >"$dir/user.reg"
  echo "$dir"
}

# shoot PICTURE PROFILE [tessarine arguments...]: runs tessarine in its own
# folder with the snapshot variables already set and checks the picture.
shoot() {
  local picture="$1" registry="$2"
  shift 2
  local status=0
  (cd "$bin" && VARNICA_REGISTRY="$registry" VARNICA_SNAPSHOT="${VARNICA_SNAPSHOT:-$work/main-$picture}" \
    timeout 300 ./tessarine -nologo "$@" 2>/dev/null) || status=$?
  [ "$status" -ne 124 ] || { echo "pictures: tessarine did not end while making $picture" >&2; exit 1; }
  local made="${VARNICA_SNAPSHOT_DIALOG:-${VARNICA_SNAPSHOT_PROPERTIES:-${VARNICA_SNAPSHOT:-}}}"
  [ -s "$made" ] || { echo "pictures: $picture was not made" >&2; exit 1; }
  echo "$picture"
}

"$bin/store" -o "$work/hello" "$examples/programs/hello.txt" >/dev/null 2>&1
# A first program with a subprogram, as the guide's pictures show it.
printf '%s\n' '! A first program' 'DIM Name$[20]' 'Name$="World"' 'FOR I=1 TO 3' '   CALL Greet(Name$,I)' 'NEXT I' 'END' \
  'SUB Greet(N$,K)' '   PRINT "Hello ";N$;K' 'SUBEND' >"$work/greet.txt"
"$bin/store" -o "$work/greet" "$work/greet.txt" >/dev/null 2>&1
"$bin/store" -r 2 -p secret -o "$work/locked" "$examples/programs/hello.txt" >/dev/null 2>&1

# Starting: the main window on a fresh profile.
VARNICA_SNAPSHOT="$out/start.png" shoot start.png "$(profile start)"

# Editing and compiling: a program compiled, its Build tab in front.
VARNICA_SNAPSHOT="$out/program.png" VARNICA_SNAPSHOT_COMMANDS="Compile,Output" \
  shoot program.png "$(profile program)" "$work/greet.PROG"

# Files: a program opened from the stand-in program server, with an explore
# window on a local folder of programs.
tree="$work/server-tree"
mkdir -p "$tree/progs"
cp "$work/hello.PROG" "$work/greet.PROG" "$tree/progs/"
demo_start port progserver progserver --root "$tree" --log "$work/progserver.log"
key='HKEY_CURRENT_USER\Software\Orvantis\QX Varnica Development Environment'
server="$(profile files "[$key\\Server]" '"Total"=dword:00000001' '"1"="localhost"' "" \
  "[$key\\Server\\localhost]" '"Title"="stand-in program server"' "\"Service\"=\"$port\"" '"Login"="demo"')"
# The explore window looks at a folder that holds only the programs; the
# browse bar would narrow the area after the window was placed, so it stays
# closed here.
mkdir -p "$work/programs"
cp "$work/hello.PROG" "$work/greet.PROG" "$work/locked.PROG" "$work/programs/"
VARNICA_SNAPSHOT="$out/files.png" VARNICA_SNAPSHOT_EXPLORE="$work/programs" \
  shoot files.png "$server" "localhost://progs/hello.PROG"

# Debugging: a local session against the stand-in run-time, stopped inside
# a loop, with the call stack and the Variables window.
prog="$work/hello.PROG"
cat >"$work/hello.script" <<EOF
var I I 0
var TOTAL L 0.5
var ADDRESS T ADDRESS
var ADDRESS.STREET X Main Street 1
var ADDRESS.ZIP I 12345
stop $prog 0 10 0 PRINT "Hello, world"||MAIN
print Hello, world
stop $prog 0 20 0 FOR I=1 TO 3||MAIN
var I I 1
stop $prog 0 30 0 PRINT I||MAIN
print 1
stop $prog 0 40 0 NEXT I||MAIN
exit 0
EOF
(cd "$work" && VARNICA_REGISTRY="$(profile debug)" timeout 300 "$bin/dbgprobe" setup "--script $work/hello.script hello" \
  into over over vars ADDRESS stack shot "$out/debugger.png" terminate >/dev/null 2>&1) || true
[ -s "$out/debugger.png" ] || { echo "pictures: debugger.png was not made" >&2; exit 1; }
echo debugger.png

# Application Properties on a fresh profile.
VARNICA_SNAPSHOT_PROPERTIES="$out/properties.png" shoot properties.png "$(profile properties)"

# Passwords: the question a protected program asks when it opens.
VARNICA_SNAPSHOT_DIALOG="$out/password.png" shoot password.png "$(profile password)" "$work/locked.PROG"

# Auto-save and the document's properties: File Properties of a program.
VARNICA_SNAPSHOT_DIALOG="$out/fileprops.png" VARNICA_SNAPSHOT_COMMANDS="File Properties" \
  shoot fileprops.png "$(profile fileprops)" "$work/hello.PROG"

# The dialog designer: each sample dialog with everything selected, the
# palette and the property grid.
for file in sample.idm sample.dlg; do
  picture="designer-${file##*.}.png"
  cp "$examples/dialogs/$file" "$examples/dialogs/sizes.dlg" "$work/"
  VARNICA_SNAPSHOT="$out/$picture" VARNICA_SNAPSHOT_SIZE=1280x860 \
    VARNICA_SNAPSHOT_COMMANDS="Select All,Object Palette...,Object Properties..." \
    shoot "$picture" "$(profile "designer-$file")" "$work/$file"
done
