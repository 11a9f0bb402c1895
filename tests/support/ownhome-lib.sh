# own_home FOLDER: makes FOLDER (new, or one that may be emptied) a home of
# its own for what runs after it in this shell and its children: HOME
# there, the XDG folders (config, state, cache, data, runtime), TMPDIR and
# the profile folder (VARNICA_REGISTRY) inside it; TMP and TEMP (the
# auto-save folder follows them) and the product's other VARNICA_ settings
# are left out (what says where the tree is, VARNICA_BIN_DIR and
# VARNICA_SOURCE_DIR, and the tests' own switches stay:
# VARNICA_TEST_KEEP_HOME, VARNICA_ROUNDTRIP_RECORDS for the size of the
# round trip of orders, VARNICA_UPDATE_GOLDEN to write the expected outputs
# anew). So nothing a developer, a user or an earlier run left behind
# changes what runs, and nothing it leaves behind changes another run.
# Sourced by tests/support/ownhome.sh (every test), scripts/pictures.sh and
# scripts/demo.sh; POSIX sh, with one program started (mkdir), as it runs
# before every test.
own_home() {
  # Private to the user, as a home is.
  (umask 077 && mkdir -p "$1/.config/varnica" "$1/.local/state" "$1/.local/share" "$1/.cache" "$1/tmp" "$1/run") ||
    return 1
  own_home_vars="$(export -p)"
  while IFS= read -r own_home_line; do
    # "export NAME=..." (sh), "declare -x NAME=..." (bash)
    case "$own_home_line" in
      "export VARNICA_"* | "declare -x VARNICA_"*)
        own_home_name="${own_home_line#export }"
        own_home_name="${own_home_name#declare -x }"
        own_home_name="${own_home_name%%=*}"
        case "$own_home_name" in
          VARNICA_BIN_DIR | VARNICA_SOURCE_DIR | VARNICA_TEST_KEEP_HOME | VARNICA_ROUNDTRIP_RECORDS | \
            VARNICA_UPDATE_GOLDEN) ;;
          *) unset "$own_home_name" ;;
        esac
        ;;
    esac
  done <<OWN_HOME_VARS
$own_home_vars
OWN_HOME_VARS
  unset own_home_vars own_home_line own_home_name TMP TEMP
  export HOME="$1" \
    XDG_CONFIG_HOME="$1/.config" \
    XDG_STATE_HOME="$1/.local/state" \
    XDG_DATA_HOME="$1/.local/share" \
    XDG_CACHE_HOME="$1/.cache" \
    XDG_RUNTIME_DIR="$1/run" \
    TMPDIR="$1/tmp" \
    VARNICA_REGISTRY="$1/.config/varnica"
}
