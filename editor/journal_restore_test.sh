#!/usr/bin/env bash
# The installed program's recovery, driven by keys on an X server: three
# Duplicates (Ctrl+D), a SIGKILL, then the next start asks to restore, Enter
# takes it, Ctrl+S saves and Esc closes. The journal lives in the user's
# state folder ($XDG_STATE_HOME; under Wine %LOCALAPPDATA%) and is gone after
# the save and the close.
#   journal_restore_test.sh HARDPOINTS_CLI MESH EDITOR...
# With WINE_PATHS=1 the editor and the tool are Windows programs run by Wine.
set -euo pipefail
cli=$1
source_mesh=$2
shift 2
work=$(mktemp -d)
export XDG_RUNTIME_DIR=$work/runtime XDG_STATE_HOME=$work/state
mkdir -m 700 "$XDG_RUNTIME_DIR"
mesh=$work/ship.iff
cp "$source_mesh" "$mesh"
title="Tevlo Hardpoint Editor : ship.iff"
state=$XDG_STATE_HOME
given=$mesh
run_cli=("$cli")
if [ -n "${WINE_PATHS:-}" ]; then
  local_data=$(wine cmd /c echo %LOCALAPPDATA% 2>/dev/null | tr -d '\r')
  state=$(winepath -u "$local_data" 2>/dev/null)
  given=$(winepath -w "$mesh" 2>/dev/null)
  run_cli=(wine "$cli")
fi
# The hardpoints the mesh holds, as the tool lists them.
count() { "${run_cli[@]}" list "$given" | tail -n +2 | wc -l; }
before=$(count)
touch "$work/started"
pid=
# Whatever this run left in a state folder that is not its own goes.
cleanup() {
  [ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null
  find "$state" -name '*.journal' -newer "$work/started" -delete 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
# The window titled $1, once mapped; empty after 20 s.
window_named() {
  local window=
  for _ in $(seq 200); do
    window=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1) && [ -n "$window" ] && break
    sleep 0.1
  done
  echo "$window"
}
journals() { find "$state" -name '*.journal' -newer "$work/started" -type f 2>/dev/null; }

unset QT_QPA_PLATFORM
"$@" "$given" 2>"$work/err1" &
pid=$!
window=$(window_named "^$title\$")
[ -n "$window" ] || fail "no window titled '$title'"
xdotool windowfocus --sync "$window"
sleep 0.3
for _ in 1 2 3; do
  xdotool key ctrl+d
  sleep 0.3
done
# Each step is flushed as it is done: the journal holds all three by now.
sleep 0.5
kill -KILL "$pid"
wait "$pid" 2>/dev/null || true
pid=
[ -n "$(journals)" ] || fail "the killed editor left no journal under $state"

"$@" "$given" 2>"$work/err2" &
pid=$!
# The question comes with the load, before anything else can be done.
sleep 2
xdotool key Return
window=$(window_named "^$title\$")
[ -n "$window" ] || fail "no window after the question"
xdotool windowfocus --sync "$window"
sleep 0.3
xdotool key ctrl+s
sleep 0.5
[ -z "$(journals)" ] || fail "a save left the journal"
xdotool key Escape
for _ in $(seq 100); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$pid" 2>/dev/null && fail "Esc did not close the window"
pid=
after=$(count)
[ "$after" -eq $((before + 3)) ] || fail "the saved file has $after hardpoints, not $((before + 3))"
echo "journal restore test passed"
