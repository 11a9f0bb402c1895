#!/usr/bin/env bash
# Checks that the test runs keep to their own folders: a run that reads a
# user's settings or auto-save copies, or writes into a user's home, passes
# or fails by what a developer did before, and changes what the user finds.
#   scripts/check-own-folders.sh plant DIR
#     makes DIR/home a stand-in user's home, with what a user's runs leave
#     behind: an auto-save copy and its note (in the state folder and in the
#     folder TMP names) and a profile with odd settings; prints the
#     environment lines (NAME=VALUE) that point a run at it.
#   scripts/check-own-folders.sh check DIR
#     fails when anything in DIR/home changed since it was planted, when a
#     file or folder in it was read (where the file system keeps access
#     times), or when the temporary folder ($TMPDIR, else /tmp) holds new
#     entries of the user's that the runs left behind.
# scripts/test.sh runs every test stage and the pictures in such a home.
set -euo pipefail
what="${1:-}"
dir="${2:-}"
[ -n "$what" ] && [ -n "$dir" ] || { echo "usage: $0 plant|check DIR" >&2; exit 2; }
home="$dir/home"
record="$dir/record"
tmp="${TMPDIR:-/tmp}"
# Long before anything in the home was made: a read after it moves the
# access time (relatime does so while it is older than the change time).
old=946684800

listing() { find "$home" -printf '%p %y %s %m %T@\n' | sort; }
# Pre-order, so that a folder's time is taken before find itself reads it.
reads() { find "$home" -printf '%p %A@\n' | awk -v old="$old" '$2 + 0 > old + 1 { print $1 }'; }
# Only the user's own entries: what other users' work leaves in a shared
# temporary folder meanwhile is none of the runs'.
left_in_tmp() { find "$tmp" -mindepth 1 -maxdepth 1 -user "$(id -u)" -printf '%f\n' | sort; }

case "$what" in
  plant)
    rm -rf "$dir"
    mkdir -p "$record"
    copies="$home/.local/state/varnica/AutoSave"
    mkdir -p "$copies" "$home/.config/varnica" "$home/.cache" "$home/.local/share" "$home/tmp"
    mkdir -m 700 "$home/run"
    for folder in "$copies" "$home/tmp"; do
      printf '! a program the user never saved\nPRINT "planted"\n' >"$folder/hello.1F2E.AutoSave"
      printf 'Document=%s\nTitle=hello.PROG\nKind=program\nFileMode=1\nCodepage=0\nProcess=1\nStarted=1\n' \
        "$home/hello.PROG" >"$folder/hello.1F2E.AutoSave.note"
    done
    key='HKEY_CURRENT_USER\Software\Orvantis\QX Varnica Development Environment'
    {
      printf 'REGEDIT4\n\n'
      printf '[HKEY_CURRENT_USER\\Software\\Orvantis\\QX Varnica\\Directories]\n"lib"="%s"\n\n' "$home/nolib"
      printf '[%s\\Settings\\General]\n"AutoSave"="On"\n"AutoSaveTimeout"=dword:00000001\n' "$key"
      printf '"AutoSaveLocation"="%s"\n\n' "$home/tmp"
      printf '[%s\\Settings\\Program]\n"SyntaxCheck"="Off"\n"StartLine"=dword:00000007\n' "$key"
      printf '"LineIncrement"=dword:00000003\n\n'
      printf '[%s\\Settings\\Edit\\Program]\n"TabSize"=dword:0000000d\n"LineWrap"="On"\n\n' "$key"
      printf '[%s\\Recent File List]\n"File1"="%s"\n\n' "$key" "$home/hello.PROG"
      printf '[%s\\Server]\n"Total"=dword:00000001\n"1"="planted"\n\n' "$key"
      printf '[%s\\Server\\planted]\n"Service"="1"\n"Login"="planted"\n' "$key"
    } >"$home/.config/varnica/user.reg"
    listing >"$record/listing"
    left_in_tmp >"$record/tmp"
    # Can this file system show a read? A probe outside the home tells.
    probe="$record/probe"
    echo probe >"$probe"
    touch -a -d "@$old" "$probe"
    cat "$probe" >/dev/null
    if [ "$(stat -c %X "$probe")" -gt $((old + 1)) ]; then echo yes >"$record/atime"; else echo no >"$record/atime"; fi
    find "$home" -exec touch -a -d "@$old" {} +
    cat <<EOF
HOME=$home
XDG_CONFIG_HOME=$home/.config
XDG_STATE_HOME=$home/.local/state
XDG_CACHE_HOME=$home/.cache
XDG_DATA_HOME=$home/.local/share
XDG_RUNTIME_DIR=$home/run
TMP=$home/tmp
TEMP=$home/tmp
EOF
    ;;
  check)
    status=0
    # The access times first: listing the home reads its folders.
    if [ "$(cat "$record/atime")" = yes ]; then
      read_here="$(reads)"
      if [ -n "$read_here" ]; then
        echo "own folders: the runs read the user's home:" >&2
        sed 's/^/  /' <<<"$read_here" >&2
        status=1
      fi
    else
      echo "own folders: this file system keeps no access times; only changes are checked" >&2
    fi
    if ! diff <(cat "$record/listing") <(listing) >"$record/changed"; then
      echo "own folders: the runs changed the user's home ($home):" >&2
      sed -n 's/^[<>] /  /p' "$record/changed" >&2
      status=1
    fi
    new_in_tmp="$(comm -13 "$record/tmp" <(left_in_tmp))"
    if [ -n "$new_in_tmp" ]; then
      # Other work of the same user (a compiler's scratch files, say) comes
      # and goes meanwhile: only what stays is the runs'.
      sleep 3
      new_in_tmp="$(comm -12 <(echo "$new_in_tmp") <(comm -13 "$record/tmp" <(left_in_tmp)))"
    fi
    if [ -n "$new_in_tmp" ]; then
      echo "own folders: the runs left these in $tmp:" >&2
      sed 's/^/  /' <<<"$new_in_tmp" >&2
      status=1
    fi
    # Ready for another check of the same runs.
    find "$home" -exec touch -a -d "@$old" {} +
    [ "$status" -ne 0 ] || echo "own folders: the runs neither read nor changed the user's home, and left nothing in $tmp"
    exit "$status"
    ;;
  *)
    echo "usage: $0 plant|check DIR" >&2
    exit 2
    ;;
esac
