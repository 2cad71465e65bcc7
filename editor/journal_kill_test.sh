#!/usr/bin/env bash
# Kills a real editor (SIGKILL) at many moments of a scripted session and
# checks that the next start restores the table after the last command
# done, bit for bit: the one the editor last reported done, or the one after
# when that command's step was written but not yet reported.
#   journal_kill_test.sh KILLS STEPS RUNNER...
# RUNNER... runs the host's kill harness (journal_kill_*: modes mesh,
# reference, session, restore). With WINE_PATHS=1 paths are given as
# Windows paths (winepath -w).
set -euo pipefail
kills=$1 steps=$2
shift 2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
native() { if [ -n "${WINE_PATHS:-}" ]; then winepath -w "$1" 2>/dev/null; else echo "$1"; fi; }
# The table after step $1 in the reference.
reference_at() { awk -v want="step $1" '$0 == want {f = 1; next} /^step / {f = 0} f' "$work/reference"; }

mesh=$work/ship.iff
"$@" mesh "$(native "$mesh")" - - || fail "mesh"
"$@" reference "$(native "$mesh")" "$(native "$work/reference")" "$steps" >/dev/null 2>"$work/err" ||
  fail "reference run: $(cat "$work/err")"
[ "$(grep -c '^step ' "$work/reference")" -eq $((steps + 1)) ] || fail "reference has not every step"

# Waits until the session at $1 reports its first step: the start-up (Wine's
# above all) takes its own time, the kills' moments count from there.
first_step() {
  for _ in $(seq 3000); do
    [ -s "$work/progress" ] && return 0
    kill -0 "$1" 2>/dev/null || return 0
    sleep 0.01
  done
}

# One whole session: it closes cleanly and leaves no journal.
"$@" session "$(native "$mesh")" "$(native "$work/state")" "$steps" >"$work/progress" 2>"$work/err" &
pid=$!
wait "$pid" || fail "session: $(cat "$work/err")"
[ "$(tail -n 1 "$work/progress")" = "$steps" ] || fail "the session did not finish"
[ -z "$(find "$work/state" -type f 2>/dev/null)" ] || fail "a clean close left a journal"

midway=0
for k in $(seq 1 "$kills"); do
  rm -rf "$work/state"
  : >"$work/progress"
  "$@" session "$(native "$mesh")" "$(native "$work/state")" "$steps" >"$work/progress" 2>"$work/err" &
  pid=$!
  first_step "$pid"
  # The kills spread over the session by its steps, not by a clock a loaded
  # machine would stretch: once the session reports step `target` done,
  # a few milliseconds more, so the kill falls anywhere in the commands
  # after it.
  target=$((steps * k / (kills + 1)))
  while kill -0 "$pid" 2>/dev/null; do
    last=$(tail -n 1 "$work/progress" 2>/dev/null || true)
    [[ $last =~ ^[0-9]+$ ]] && ((last >= target)) && break
    sleep 0.002
  done
  sleep "0.00$((RANDOM % 8))"
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  done=$(tail -n 1 "$work/progress")
  done=${done:-0}
  [ "$done" -lt "$steps" ] || continue
  [ "$done" -gt 0 ] && midway=$((midway + 1))
  "$@" restore "$(native "$mesh")" "$(native "$work/state")" "$(native "$work/restored")" \
    >/dev/null 2>"$work/err" || fail "restore after a kill at step $done: $(cat "$work/err")"
  if ! reference_at "$done" | cmp -s - "$work/restored" &&
    ! reference_at $((done + 1)) | cmp -s - "$work/restored"; then
    diff <(reference_at "$done") "$work/restored" >&2 || true
    fail "killed after step $done: the restored table is neither step $done's nor the next's"
  fi
  echo "kill $k: after step $done of $steps, restored"
done
[ "$midway" -ge $((kills / 2)) ] || fail "only $midway of $kills kills came during the session"
echo "kill-and-restore passed: $midway kills during the session"
