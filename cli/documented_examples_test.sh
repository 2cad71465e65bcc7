#!/usr/bin/env bash
# The example commands the README and the manual page show run as written,
# in the order given, in a folder holding a copy of the shipped example mesh
# and of the examples folder, as both say.
#   documented_examples_test.sh README MAN_PAGE_IN HARDPOINTS EXAMPLES_DIR
set -euo pipefail
readme=$1 man=$2 tool=$3 examples=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
mkdir -p "$work/bin"
ln -s "$(realpath "$tool")" "$work/bin/hardpoints"

# Runs the commands on standard input, one a line, in a fresh folder.
run_all() {
  local source=$1 folder count=0
  folder=$(mktemp -d "$work/run.XXXXXX")
  cp "$examples/ship.iff" "$folder/"
  cp -r "$examples" "$folder/examples"
  while IFS= read -r line; do
    count=$((count + 1))
    local status=0
    (cd "$folder" && PATH=$work/bin:$PATH bash -o pipefail -c "$line" >"$work/out" 2>&1) || status=$?
    # diff's 1 says "they differ", as diff(1)'s does.
    if ((status != 0)) && ! { [[ $line == "hardpoints diff "* ]] && ((status == 1)); }; then
      fail "$source: '$line' exits $status: $(cat "$work/out")"
    fi
  done
  ((count > 0)) || fail "$source: no example commands found"
}

# README: the indented command block of the command line's section.
sed -n '/^    hardpoints list ship\.iff /,/^$/p' "$readme" | sed -e 's/^    //' -e '/^$/d' |
  run_all README
# The manual page: its EXAMPLES, unescaped as man shows them.
sed -n '/^\.SH EXAMPLES/,/^\.fi/p' "$man" | sed -n '/^\.nf/,/^\.fi/p' | sed -e '/^\./d' -e 's/\\-/-/g' |
  run_all "manual page"
echo "documented examples: ok"
