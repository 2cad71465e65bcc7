#!/usr/bin/env bash
# Drives the bash completion of hardpoints through a table of command lines.
# bash-completion's helpers are stood in for: _filedir answers with the
# pattern it was asked for, so the table shows what kind of file completes.
set -u
_init_completion() {
  words=("${COMP_WORDS[@]}") cword=$COMP_CWORD cur=${COMP_WORDS[COMP_CWORD]}
  prev=${COMP_WORDS[COMP_CWORD - 1]}
}
_filedir() { COMPREPLY=("<${1:-any}>"); }
source "$1"

failed=0
expect() {
  local want=$1
  shift
  COMP_WORDS=("$@") COMP_CWORD=$(($# - 1)) COMPREPLY=()
  _hardpoints
  if [[ "${COMPREPLY[*]}" != "$want" ]]; then
    echo "'$*': got '${COMPREPLY[*]}', want '$want'"
    failed=1
  fi
}

expect "list check diff set add remove mirror export import copy rewrite view help --help --version" hardpoints ""
expect "check copy" hardpoints c
expect "list check diff set add remove mirror export import copy rewrite view" hardpoints help ""
expect "<iff>" hardpoints list ""
expect "<iff>" hardpoints list a.iff ""
expect "table json csv" hardpoints list a.iff --format ""
expect "table json" hardpoints check a.iff --format ""
expect "--strict" hardpoints check a.iff --st
expect "<iff>" hardpoints check --strict ""
expect "<@(glb|gltf|obj|stl)>" hardpoints check a.iff --model ""
expect "y z" hardpoints check a.iff --model m.glb --up ""
expect "x y z" hardpoints check a.iff --mirror ""
expect "m cm in" hardpoints check a.iff --scale ""
expect "" hardpoints check a.iff --distance ""
expect "<iff>" hardpoints check --model m.glb --scale cm ""
expect "--model --mirror" hardpoints check a.iff --m
expect "json csv" hardpoints export a.iff --format ""
expect "<@(json|csv)>" hardpoints export a.iff -o ""
expect "<iff>" hardpoints set ""
expect "" hardpoints set a.iff ""
expect "" hardpoints set a.iff GunLeft --x ""
expect "<iff>" hardpoints set a.iff GunLeft -o ""
expect "--rename" hardpoints set a.iff GunLeft --ren
expect "" hardpoints remove a.iff --index 3 ""
expect "yz xz xy" hardpoints mirror a.iff GunLeft --plane ""
expect "<iff>" hardpoints diff a.iff ""
expect "" hardpoints diff a.iff b.iff ""
expect "<@(json|csv)>" hardpoints import a.iff ""
expect "" hardpoints import a.iff t.json ""
expect "<iff>" hardpoints copy a.iff b.iff ""
expect "<svg>" hardpoints view a.iff -o ""
expect "" hardpoints view a.iff --select ""
expect "<iff>" hardpoints view --select Turret ""
expect "--every-marker" hardpoints view a.iff --ev
expect "<iff>" hardpoints view --every-marker ""
exit $failed
