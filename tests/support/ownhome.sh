#!/bin/sh
# Runs one test program in a home of its own (own_home in ownhome-lib.sh:
# fresh HOME, XDG folders, TMPDIR and profile), so that nothing a developer,
# a user or an earlier run left behind changes its outcome, and nothing it
# leaves behind changes another's.
#   ownhome.sh ROOT PROGRAM [ARGUMENTS...]
# makes a fresh folder under ROOT, runs PROGRAM there, removes the folder and
# ends as the program ended. CTest runs every test through it
# (cmake/VarnicaTesting.cmake), with ROOT in the build folder; it starts as
# few programs as it can (mkdir and rm), as a busy machine makes each start
# slow. VARNICA_TEST_KEEP_HOME=1 keeps the folder and names it.
set -u
. "${0%/*}/ownhome-lib.sh"
root="$1"
shift
# This process's number names the folder: no other running test has it, and
# a folder of that name is an earlier run's, killed before it could go.
home="$root/home.$$"
[ ! -e "$home" ] || rm -rf "$home"
own_home "$home" || exit 125

"$@"
status=$?
if [ "${VARNICA_TEST_KEEP_HOME:-}" = 1 ]; then
  echo "ownhome: $home kept" >&2
else
  # A test may leave a folder it made unreadable or unwritable.
  rm -rf "$home" 2>/dev/null || { chmod -R u+rwx "$home" && rm -rf "$home"; }
fi
# A program ended by a signal: so is this run, for CTest to name the signal.
if [ "$status" -gt 128 ] && [ "$status" -le 192 ]; then
  ulimit -c 0
  kill -s "$(kill -l "$status")" $$
fi
exit "$status"
