#!/usr/bin/env bash
# Runs a command on a virtual X display of its own: usage with-xvfb.sh SCREEN COMMAND...
# (SCREEN as Xvfb takes it, e.g. 1280x1024x24). The server picks a free display number itself
# (-displayfd), so runs side by side (two test suites at once, or ctest's parallel jobs) never
# start two servers on one number and talk to the other's. The command finds the server's
# process in VELTORUN_XVFB_PID. Exits with the command's status.
set -uo pipefail
screen=$1
shift
dir=$(mktemp -d "${TMPDIR:-/tmp}/with-xvfb.XXXXXX")
server=
stop() {
  [[ -n $server ]] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null
  rm -rf "$dir"
}
trap stop EXIT
mkfifo "$dir/display"
Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp 3>"$dir/display" 2>"$dir/log" &
server=$!
if ! read -r -t 60 number <"$dir/display"; then
  echo "with-xvfb.sh: the X server did not start: $(cat "$dir/log")" >&2
  exit 1
fi
DISPLAY=":$number" XAUTHORITY=/dev/null VELTORUN_XVFB_PID=$server "$@"
