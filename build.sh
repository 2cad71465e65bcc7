#!/usr/bin/env bash
# Builds, tests and runs the hardpoint editor. Installs what is missing first.
#   ./build.sh run    build and start the editor
#   ./build.sh test   build and run every test
#   ./build.sh shot   screenshot of the editor for the README (docs/qt-editor.png)
set -euo pipefail
cd "$(dirname "$0")"
ROOT=$PWD

# Debian packages each stage needs.
PACKAGES=(
  cmake ninja-build g++ libgtest-dev libgmock-dev locales
  sox netpbm
  # Linux editor: Qt 6 Widgets (its GUI library brings the xcb and offscreen
  # platforms), and a virtual X server for the smoke test.
  qt6-base-dev xvfb xauth xdotool
)

install_deps() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  if ((${#missing[@]})); then
    echo "== installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo=sudo
    $sudo apt-get update
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
  fi
  # Number text must not follow the locale: tests run under a comma-decimal one.
  if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf8$'; then
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo=sudo
    $sudo sed -i 's/^# *\(de_DE.UTF-8 UTF-8\)/\1/' /etc/locale.gen
    grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen || echo 'de_DE.UTF-8 UTF-8' | $sudo tee -a /etc/locale.gen >/dev/null
    $sudo locale-gen
  fi
}

build_linux() {
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build build
}

test_linux() {
  ctest --test-dir build --output-on-failure -j2
}

cmd_run() {
  install_deps
  build_linux
  if [ ! -x build/bin/hardpoint-editor ]; then
    echo "No editor is built yet." >&2
    exit 1
  fi
  exec build/bin/hardpoint-editor "$@"
}

# A screenshot of the editor's window with an example loaded, for the README.
cmd_shot() {
  install_deps
  local PACKAGES=(imagemagick)
  install_deps
  build_linux
  local mesh
  mesh=examples/ship.iff
  mkdir -p docs
  xvfb-run -a bash -c '
    build/bin/hardpoint-editor "$1" & pid=$!
    sleep 3
    xdotool key Down Down Down  # the list has the focus: show the turret
    sleep 1
    import -window "$(xdotool search --onlyvisible --name "^Tevlo Hardpoint Editor" | head -n 1)" \
      docs/qt-editor.png
    kill $pid' _ "$mesh"
  echo "== docs/qt-editor.png"
}

cmd_test() {
  install_deps
  build_linux
  test_linux
}

case "${1:-}" in
  run) shift; cmd_run "$@" ;;
  test) shift; cmd_test "$@" ;;
  shot) shift; cmd_shot "$@" ;;
  *)
    echo "usage: $0 run|test|shot" >&2
    exit 2
    ;;
esac
