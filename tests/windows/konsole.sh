#!/usr/bin/env bash
# zekomat-cli.exe on a console under Wine: its messages on stderr and the
# field list on stdout reach the console as UTF-16 text, each through
# WriteConsoleW (seen in Wine's trace of the console's calls, where
# debugstr_w writes "ü" as \00fc); the console's code page is never set,
# and the mode of the console on stderr is set back when the program ends.
#
#   konsole.sh <wine> <zekomat-cli.exe>
set -euo pipefail
wine=$1 cli=$2
hier=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
arbeit=$(mktemp -d)
trap 'rm -rf "$arbeit"' EXIT
printf 'Nr Rechtswert Hochwert H\xc3\xb6he\n2001 2506200.412 5627450.118 173.40\n' \
  >"$arbeit/punkte.pp"
fehler=0

# The console's calls of one call of zekomat-cli in a terminal of its own;
# its exit code must be $1.
spur() {
  local rc_soll=$1 rc=0
  shift
  (cd "$arbeit" && WINEDEBUG=+console bash "$hier/im_terminal.sh" "$wine" "$cli" "$@") \
    >"$arbeit/terminal" || rc=$?
  tr -d '\r' <"$arbeit/terminal" | grep -a -o \
    'trace:console:\(WriteConsole[AW]\|WriteFile\|SetConsoleOutputCP\|SetConsoleMode\) .*' \
    >"$arbeit/spur" || true
  if ((rc != rc_soll)); then
    echo "zekomat-cli $*: exit code $rc, expected $rc_soll" >&2
    fehler=1
  fi
}

# Each line must be in the trace.
erwarte() {
  local zeile
  for zeile in "$@"; do
    if ! grep -q -F -- "$zeile" "$arbeit/spur"; then
      echo "not in the trace: $zeile" >&2
      fehler=1
    fi
  done
}

# No code page set; the mode of stderr's console set with the escape
# sequences (ENABLE_VIRTUAL_TERMINAL_PROCESSING, 4) and at the end back.
pruefe_konsole() {
  if grep -q SetConsoleOutputCP "$arbeit/spur"; then
    echo "the console's code page was set" >&2
    fehler=1
  fi
  local modi erster letzter
  modi=$(sed -n 's/^trace:console:SetConsoleMode ([0-9A-F]*,\([0-9a-f]*\))$/\1/p' "$arbeit/spur")
  erster=$(head -n 1 <<<"$modi")
  letzter=$(tail -n 1 <<<"$modi")
  if [[ -z $erster ]] || (((0x$erster & 4) == 0)) || ((0x$letzter != (0x$erster & ~4))); then
    echo "the console's mode was not set and set back: $erster, then $letzter" >&2
    fehler=1
  fi
}

# A wrong call: the message, with its umlauts, on stderr.
spur 1 -x 0 punkte.pp
erwarte ',L"zekomat-cli: Ung\00fcltige Feldnummer f\00fcr den Rechtswert: \"0\" (erwartet wird eine ganze Zahl ab 1).\n",96,'
pruefe_konsole
# The column analysis: the field list, with the header's name "Höhe", on stdout.
spur 0 punkte.pp
erwarte ',L"Vorschlag: -x 2 -y 3\n",21,' ',L"1\t2001\tNr\n",10,' ',L"4\t173.40\tH\00f6he\n",14,'
pruefe_konsole

if ((fehler != 0)); then
  echo "The console's calls:" >&2
  cat "$arbeit/spur" >&2
fi
exit "$fehler"
