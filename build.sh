#!/usr/bin/env bash
# Builds, tests and runs the hardpoint editor. Installs what is missing first.
#   ./build.sh run    build and start the editor
#   ./build.sh test   build and run every test
set -euo pipefail
cd "$(dirname "$0")"
ROOT=$PWD

# Debian packages each stage needs.
PACKAGES=(
  cmake ninja-build g++ libgtest-dev libgmock-dev locales
  sox netpbm
  libcli11-dev nlohmann-json3-dev libbenchmark-dev  # hardpoints tool and benchmarks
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

cmd_test() {
  install_deps
  build_linux
  test_linux
}

case "${1:-}" in
  run) shift; cmd_run "$@" ;;
  test) shift; cmd_test "$@" ;;
  *)
    echo "usage: $0 run|test" >&2
    exit 2
    ;;
esac
