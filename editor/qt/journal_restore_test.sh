#!/usr/bin/env bash
# The installed program's recovery, driven by keys on a real X server
# (Xvfb): three Duplicates (Ctrl+D), a SIGKILL, then the next start is asked
# to restore, Enter takes it, Ctrl+S saves and Esc closes. The journal lives
# under $XDG_STATE_HOME and is gone after the save and the close.
#   journal_restore_test.sh EDITOR HARDPOINTS_CLI MESH
set -euo pipefail
editor=$1
cli=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR=$work/runtime XDG_STATE_HOME=$work/state
mkdir -m 700 "$XDG_RUNTIME_DIR"
cp "$3" "$work/ship.iff"
mesh=$work/ship.iff
title="Tevlo Hardpoint Editor : ship.iff"
before=$("$cli" list "$mesh" | tail -n +2 | wc -l)

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
# The window titled $1, once mapped; empty after 10 s.
window_named() {
  local window=
  for _ in $(seq 100); do
    window=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1) && [ -n "$window" ] && break
    sleep 0.1
  done
  echo "$window"
}
journals() { find "$XDG_STATE_HOME" -name '*.journal' -type f 2>/dev/null; }

cat >"$work/run.sh" <<'INNER'
set -u
editor=$1 mesh=$2 title=$3 work=$4 before=$5 cli=$6
. "$work/functions.sh"
unset QT_QPA_PLATFORM
"$editor" "$mesh" 2>"$work/err1" &
pid=$!
window=$(window_named "^$title\$")
[ -n "$window" ] || { kill "$pid"; fail "no window"; }
xdotool windowfocus --sync "$window"
for _ in 1 2 3; do xdotool key ctrl+d; sleep 0.2; done
# Each step is flushed as it is done: the journal holds all three by now.
sleep 0.5
kill -KILL "$pid"
wait "$pid" 2>/dev/null
[ -n "$(journals)" ] || fail "the killed editor left no journal under $XDG_STATE_HOME"

"$editor" "$mesh" 2>"$work/err2" &
pid=$!
window_named "^$title\$" >/dev/null
# The question, a box of its own over the window.
for _ in $(seq 50); do
  box=$(xdotool getactivewindow 2>/dev/null || true)
  [ -n "$box" ] && [ "$(xdotool getwindowname "$box")" != "$title" ] && break
  sleep 0.1
done
xdotool key Return
sleep 0.5
window=$(window_named "^$title\$")
xdotool windowfocus --sync "$window"
xdotool key ctrl+s
sleep 0.5
[ -z "$(journals)" ] || { kill "$pid"; fail "a save left the journal"; }
xdotool key Escape
for _ in $(seq 100); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$pid" 2>/dev/null && { kill "$pid"; fail "Esc did not close the window"; }
after=$("$cli" list "$mesh" | tail -n +2 | wc -l)
[ "$after" -eq $((before + 3)) ] || fail "the saved file has $after hardpoints, not $((before + 3))"
exit 0
INNER
{
  declare -f fail window_named journals
} >"$work/functions.sh"
xvfb-run -a bash "$work/run.sh" "$editor" "$mesh" "$title" "$work" "$before" "$cli"
echo "journal restore test passed"
