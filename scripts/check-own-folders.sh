#!/usr/bin/env bash
# Checks that the test runs keep to their own folders: a run that reads a
# user's settings or auto-save copies, or writes into a user's home, passes
# or fails by what a developer did before, and changes what the user finds;
# a run that leaves files in its temporary folder fills the user's disk.
#   scripts/check-own-folders.sh plant DIR
#     makes DIR (a private folder, made or emptied, outside the source tree:
#     anything that walks the tree would read it) hold DIR/users/home, a
#     stand-in user's home, with what a user's runs leave behind: an auto-save copy
#     and its note (in the state folder and in the auto-save folder the
#     profile names) and a profile with odd settings; and DIR/tmp, the runs'
#     own temporary folder. Prints the environment lines (NAME=VALUE) that
#     point a run at both (TMPDIR, TMP and TEMP name DIR/tmp).
#   scripts/check-own-folders.sh check DIR
#     fails when anything in DIR/users/home changed since it was planted, when a
#     file or folder in it was read (where the file system keeps access
#     times), or when DIR/tmp holds anything the runs left behind; each is
#     named with its kind and time, so that a reader can tell a test's read
#     (of the files it opens, while the tests ran) from a bystander's (a
#     walk of every folder, an editor's indexer or a backup, at another
#     time). Other work of the user in the shared temporary folder is none
#     of the runs' and is not looked at.
# scripts/test.sh runs every test stage and the pictures in such a home.
set -euo pipefail
what="${1:-}"
dir="${2:-}"
[ -n "$what" ] && [ -n "$dir" ] || { echo "usage: $0 plant|check DIR" >&2; exit 2; }
# The home sits one folder deeper than the temporary folder, as /home/NAME
# does beside /tmp: a run that shows the folders around its own (a file
# explorer looks into each folder beside the one it opens, to tell whether
# it holds folders) lists DIR/users, never the home itself.
home="$dir/users/home"
tmp="$dir/tmp"
record="$dir/record"
# Long before anything in the home was made: a read after it moves the
# access time (relatime does so while it is older than the change time).
old=946684800

listing() { find "$home" -printf '%p %y %s %m %T@\n' | sort; }
# Pre-order, so that a folder's time is taken before find itself reads it:
# each read entry as its time, its kind and its path in the home.
reads() {
  find "$home" -printf '%A@ %y %P\n' |
    awk -v old="$old" '$1 + 0 > old + 1 { print }' |
    while read -r when kind path; do
      [ "$kind" = d ] && kind=folder || kind=file
      printf '  %s  %-6s  %s\n' "$(date -d "@${when%.*}" '+%F %T')" "$kind" "${path:-.}"
    done
}
left_in_tmp() {
  find "$tmp" -mindepth 1 -printf '%T@ %y %P\n' | sort -k3 |
    while read -r when kind path; do
      [ "$kind" = d ] && kind=folder || kind=file
      printf '  %s  %-6s  %s\n' "$(date -d "@${when%.*}" '+%F %T')" "$kind" "$path"
    done
}

case "$what" in
  plant)
    # Private to the user, and made afresh: emptied when it is there (it may
    # be a folder mktemp made), never replaced by a name someone else chose.
    if [ -d "$dir" ]; then find "$dir" -mindepth 1 -delete; else (umask 077 && mkdir -p "$dir"); fi
    chmod 700 "$dir"
    mkdir -p "$record" "$tmp"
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
    date '+%F %T' >"$record/planted"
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
TMPDIR=$tmp
TMP=$tmp
TEMP=$tmp
EOF
    ;;
  check)
    status=0
    window="between $(cat "$record/planted") and $(date '+%F %T')"
    # The access times first: listing the home reads its folders.
    if [ "$(cat "$record/atime")" = yes ]; then
      read_here="$(reads)"
      if [ -n "$read_here" ]; then
        echo "own folders: these were read in the user's home ($home), by the runs $window or by other work of the user's:" >&2
        echo "$read_here" >&2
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
    left="$(left_in_tmp)"
    if [ -n "$left" ]; then
      echo "own folders: the runs left these in their temporary folder ($tmp):" >&2
      echo "$left" >&2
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
