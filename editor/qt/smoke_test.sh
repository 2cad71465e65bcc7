#!/usr/bin/env bash
# The real application on a real X server (Xvfb, xcb platform): a mesh given
# on the command line opens at start, the window maps with the file's title,
# and Esc closes it. Also: a wrong command line gives one usage line, exit 2,
# and --help and --version answer with no display at all.
#   smoke_test.sh EDITOR EXAMPLES_DIR VERSION
set -euo pipefail
editor=$1
examples=$2
version=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Qt wants a private runtime folder, and says so on stderr when it has none.
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Wrong command lines, with a display and, as a shell without one runs
# them, with none (Qt would abort there).
for args in "--bogus" "a.iff b.iff" "-platform offscreen --bogus"; do
  for display in offscreen none; do
    status=0
    if [ "$display" = none ]; then
      # shellcheck disable=SC2086
      env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$editor" $args 2>"$work/err" \
        >/dev/null || status=$?
    else
      # shellcheck disable=SC2086
      QT_QPA_PLATFORM=offscreen "$editor" $args 2>"$work/err" >/dev/null || status=$?
    fi
    [ "$status" -eq 2 ] || fail "'$args' ($display) exited $status, not 2"
    [ "$(wc -l <"$work/err")" -eq 1 ] && grep -q '^usage: hardpoint-editor ' "$work/err" ||
      fail "'$args' ($display) did not print one usage line: $(cat "$work/err")"
  done
done

# Help and version, as a shell without a display asks for them.
out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$editor" --version) ||
  fail "--version exited $?"
[ "$out" = "hardpoint-editor $version" ] || fail "--version said '$out'"
out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$editor" --help) ||
  fail "--help exited $?"
grep -q '^usage: hardpoint-editor ' <<<"$out" && grep -q 'F2' <<<"$out" ||
  fail "--help said '$out'"

mesh=$examples/ship.iff
[ -f "$mesh" ] || fail "no $mesh"
title="Tevlo Hardpoint Editor : $(basename "$mesh")"

cat >"$work/run.sh" <<'INNER'
set -u
editor=$1 mesh=$2 title=$3
unset QT_QPA_PLATFORM
"$editor" "$mesh" &
pid=$!
window=
for _ in $(seq 100); do
  window=$(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | head -n 1) && [ -n "$window" ] && break
  sleep 0.1
done
if [ -z "$window" ]; then
  echo "FAIL: no mapped window titled '$title'; windows:" >&2
  xdotool search --name . getwindowname %@ >&2 || true
  kill "$pid"
  exit 1
fi
[ "$(xdotool getwindowname "$window")" = "$title" ] || { echo "FAIL: title" >&2; kill "$pid"; exit 1; }
xdotool windowfocus --sync "$window"
xdotool key Escape
for _ in $(seq 100); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
  echo "FAIL: Esc did not close the window" >&2
  kill "$pid"
  exit 1
fi
wait "$pid"
INNER
xvfb-run -a bash "$work/run.sh" "$editor" "$mesh" "$title"
echo "smoke test passed: $title"
