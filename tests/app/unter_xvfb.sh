#!/bin/sh
# unter_xvfb.sh PROGRAM [ARGUMENT...]
# Runs PROGRAM under a virtual X server of its own and with an empty home
# folder of its own (GTK writes into HOME), and ends the server afterwards.
# Xvfb chooses a free display itself and tells it through a descriptor
# (-displayfd), so that several of these can start at the same moment.
set -u
ordner=$(mktemp -d "${TMPDIR:-/tmp}/zekomat-xvfb.XXXXXX") || exit 1
mkdir "$ordner/home"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$ordner/display" 2>"$ordner/xvfb.log" &
server=$!
# The display number stands in the file once the server takes connections.
warte=0
until [ -s "$ordner/display" ]; do
  if ! kill -0 "$server" 2>/dev/null || [ "$warte" -ge 300 ]; then
    echo "Xvfb did not start:" >&2
    cat "$ordner/xvfb.log" >&2
    kill "$server" 2>/dev/null
    rm -rf "$ordner"
    exit 1
  fi
  sleep 0.1
  warte=$((warte + 1))
done
nummer=$(head -n 1 "$ordner/display")
DISPLAY=":$nummer" HOME="$ordner/home" "$@"
status=$?
kill "$server" 2>/dev/null
wait "$server" 2>/dev/null
rm -rf "$ordner"
exit "$status"
