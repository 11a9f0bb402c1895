#!/usr/bin/env bash
# Fails when an id of the environment is declared or written anywhere in
# workbench/ but in its catalogue, workbench/framework/fwcommandids.h:
#  - a name of an id (IDC_, IDD, ID_, IDR_, IDI_) given a value outside the
#    catalogue: an enum member, a constant or a #define;
#  - a command id, status-pane id, bar, dialog control or private message
#    number of 1000 and above standing as a bare literal instead of its name;
#  - a help id (the resource help base plus a window kind or dialog id of
#    the catalogue) standing as a literal instead of Fw_HelpIdOf.
# Comments may name numbers; tests may use literals and ids of their own.
# Ids below 1000 are left out of the literal search (they look like any
# other small number).
#   scripts/check-command-ids.sh     check every tracked and new file
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
cd "$top"
catalogue=workbench/framework/fwcommandids.h
id_name='\b(IDC_[A-Za-z0-9_]*|IDD[A-Za-z0-9_]*|ID_[A-Za-z0-9_]+|IDR_[A-Za-z0-9_]+|IDI_[A-Za-z0-9_]+)'

# The members of the catalogue, as "value" lines.
members="$(sed -nE 's/^[[:space:]]*([A-Z_0-9]+) = ((0x[0-9a-fA-F]+)|([0-9]+)),.*/\1 \2/p' "$catalogue")"
[ -n "$members" ] || {
  echo "command ids: no ids found in $catalogue"
  exit 1
}
base="$(sed -nE 's/.*kFwResourceHelpBase = (0x[0-9a-fA-F]+);.*/\1/p' "$catalogue")"
[ -n "$base" ] || {
  echo "command ids: no resource help base found in $catalogue"
  exit 1
}

# Control ids count within their dialog, and two of them are numbers that
# the code also writes for what they are: a thousand (milliseconds in a
# second, sizes) and the number of the "INTERNAL ERROR #1004" message.
ordinary=" 1000 1004 "

# The numbers to refuse: decimal ids of 1000 and above but the ordinary
# ones, the hex message numbers, and the help id of every window kind and
# dialog, in decimal and in hex; as one alternation for grep.
mapfile -t numbers < <(
  while read -r name value; do
    case "$value" in
      0x*) echo "$value" ;;
      *) [ "$value" -ge 1000 ] && [[ "$ordinary" != *" $value "* ]] && echo "$value" ;;
    esac
    case "$name" in
      IDR_* | IDD_*)
        help=$((base + value))
        echo "$help"
        printf '0x%x\n' "$help"
        ;;
    esac
  done <<<"$members" | sort -u
)
pattern="\\b($(
  IFS='|'
  echo "${numbers[*]}"
))\\b"

mapfile -t files < <(git ls-files --cached --others --exclude-standard 'workbench/*.cpp' 'workbench/*.h' |
  grep -vE '(^|/)tests/' | grep -v "^$catalogue\$" || true)
# One pass over every file (a process per file took most of the check's
# time). For each file: line comments go before the search, and what remains
# is code and strings; a literal hit prints "  FILE:LINE:TEXT", then a name
# of an id declared prints the same with "(an id declared outside the
# catalogue)": a member of an enum (with or without a value), "NAME = value"
# (not "=="), "#define NAME", or a constant "constexpr ... NAME".
hits="$(PATTERN="$pattern" ID_NAME="$id_name" perl -e '
  my ($pattern, $id) = ($ENV{PATTERN}, $ENV{ID_NAME});
  for my $f (@ARGV) {
    next unless -f $f;
    open(my $in, "<", $f) or die "$f: $!";
    my @lines = split /\n/, do { local $/; <$in> };
    close $in;
    s{//.*$}{} for @lines;
    for my $n (0 .. $#lines) {
      print "  $f:", $n + 1, ":$lines[$n]\n" if $lines[$n] =~ /$pattern/;
    }
    local $_ = join("\n", @lines) . "\n";
    my %seen;
    my @declared;
    my $report = sub {
      my ($at) = @_;
      my $line = 1 + (() = substr($_, 0, $at) =~ /\n/g);
      push @declared, $line unless $seen{$line}++;
    };
    while (/\benum\b[^{;]*\{([^}]*)\}/g) {
      my ($body, $start) = ($1, $-[1]);
      while ($body =~ /(?:\A|(?<=,))\s*$id(?=\s*(?:=|,|\z))/g) { $report->($start + $-[1]); }
    }
    while (/$id\s*=(?!=)|#\s*define\s+$id|constexpr[^;=(]*$id/g) { $report->($-[0]); }
    for my $line (sort { $a <=> $b } @declared) {
      print "  $f:$line:$lines[$line - 1] (an id declared outside the catalogue)\n";
    }
  }
' "${files[@]}")"
failures=0
if [ -n "$hits" ]; then
  echo "$hits"
  failures="$(grep -c . <<<"$hits")"
fi
if [ "$failures" -gt 0 ]; then
  echo "command ids: $failures id(s) outside the catalogue; use the names of $catalogue"
  exit 1
fi
echo "command ids: ${#files[@]} files name their ids"
