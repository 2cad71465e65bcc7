#!/usr/bin/env bash
# The real editor under Xvfb with a session bus and the accessibility bus,
# read over AT-SPI by atspi_read.py as a screen reader reads it.
#   atspi_test.sh EDITOR HARDPOINTS_TOOL EXAMPLES_DIR
set -euo pipefail
editor=$1
tool=$2
examples=$3
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
bus_pid=
launcher=
cleanup() {
  [ -n "$launcher" ] && kill -- "-$launcher" 2>/dev/null || true
  [ -n "$bus_pid" ] && kill "$bus_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

mesh=$examples/ship.iff
"$tool" list --format json "$mesh" >"$work/table.json"

# A session bus of its own; to a file, since the daemon keeps its output open.
dbus-launch --sh-syntax >"$work/bus"
# shellcheck disable=SC1091
. "$work/bus"
bus_pid=$DBUS_SESSION_BUS_PID
export DBUS_SESSION_BUS_ADDRESS
# The accessibility bus in a process group of its own: its bus daemon is
# ended with it.
setsid /usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
launcher=$!

# The view shown, as a user who pressed F2 once left it; settings and the
# runtime folder private to the run.
mkdir -p "$work/config/Tevlo" && printf '[view]\nshown=true\n' >"$work/config/Tevlo/hardpoint-editor.conf"
mkdir -m 700 "$work/runtime"

cat >"$work/run.sh" <<'INNER'
set -u
editor=$1 mesh=$2 work=$3 here=$4
unset QT_QPA_PLATFORM
XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/runtime QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 \
  "$editor" "$mesh" 2>"$work/editor.err" &
pid=$!
window=
for _ in $(seq 100); do
  window=$(xdotool search --onlyvisible --name "^Tevlo Hardpoint Editor" 2>/dev/null | head -n 1) &&
    [ -n "$window" ] && break
  sleep 0.1
done
status=1
if [ -n "$window" ]; then
  xdotool windowfocus --sync "$window"
  # Debian's own Python with nothing of the caller's environment but the
  # display and the buses.
  env -i PATH=/usr/bin:/bin DISPLAY="$DISPLAY" XAUTHORITY="${XAUTHORITY:-}" HOME="$work" \
    DBUS_SESSION_BUS_ADDRESS="$DBUS_SESSION_BUS_ADDRESS" \
    /usr/bin/python3 "$here/atspi_read.py" "$work/table.json"
  status=$?
else
  echo "FAIL: the editor's window never mapped" >&2
fi
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
exit $status
INNER
xvfb-run -a bash "$work/run.sh" "$editor" "$mesh" "$work" "$here"
