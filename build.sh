#!/usr/bin/env bash
# Builds, tests and runs the hardpoint editor. Installs what is missing first.
#   ./build.sh run    build and start the editor
#   ./build.sh test   build and run every test
#   ./build.sh win    cross-build the Windows editor and tool (build-win/bin/*.exe)
#   ./build.sh shot   screenshots of the editor for the README (docs/qt-editor.png, docs/qt-view.png,
#                     docs/qt-menu.png)
#   ./build.sh winshot   the Windows editor with its view and the list's menu under Wine
#                        (docs/win-view.png, docs/win-menu.png)
#   ./build.sh fuzz [SECONDS]   run each fuzz target longer (default 600 s each)
#   ./build.sh dist   release artifacts in dist/: the .deb, the Windows zip, SHA256SUMS
set -euo pipefail
cd "$(dirname "$0")"
ROOT=$PWD

# Debian packages each stage needs.
PACKAGES=(
  cmake ninja-build g++ libgtest-dev libgmock-dev locales
  libtinygltf-dev libtinyobjloader-dev  # the reference model's glTF and OBJ readers
  sox netpbm
  python3  # remakes the Windows icon, which a test compares with the checked-in one
  # A virtual X server: the Linux editor's smoke test and the Windows tests.
  xvfb xauth
  # Linux editor: Qt 6 Widgets (its GUI library brings the xcb and offscreen
  # platforms).
  qt6-base-dev xdotool
  # The desktop files' checks: the entry's and the metainfo's validators, and
  # a private mime database to type a mesh and an image with.
  desktop-file-utils appstream shared-mime-info libglib2.0-bin
  libcli11-dev nlohmann-json3-dev libbenchmark-dev  # hardpoints tool and benchmarks
  libstb-dev  # the SVG view's hull pictures as PNG
  libexpat1-dev  # the tool's tests read its SVG back with a real XML parser
  # Sanitizer build and libFuzzer (the fuzzer runtime is in libclang-rt-14-dev;
  # llvm-14 brings the symbolizer for readable reports).
  clang libclang-rt-14-dev llvm-14
  # Windows editor: mingw-w64 cross compiler and resource compiler; Wine runs
  # its tests.
  g++-mingw-w64-x86-64-posix mingw-w64-tools wine wine64
  # Release artifacts: CPack's DEB generator runs dpkg-shlibdeps (dpkg-dev),
  # the Windows zip, and the package's check with lintian.
  dpkg-dev file zip unzip lintian nsis
)
# The screenshots' extra.
SHOT_PACKAGES=(imagemagick)

# Installs PACKAGES and the given ones, whichever are missing.
install_deps() {
  local sudo="" missing=()
  [ "$(id -u)" -ne 0 ] && sudo=sudo
  for p in "${PACKAGES[@]}" "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  if ((${#missing[@]})); then
    echo "== installing: ${missing[*]}"
    $sudo apt-get update
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
  fi
  # Number text must not follow the locale: tests run under a comma-decimal one.
  if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf8$'; then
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

# The Windows tree, cross-compiled with mingw-w64 and statically linked;
# only the given targets when there are any.
build_windows() {
  # -O2 as in the Linux build, without debug information, which only slows
  # the cross-build and its links down.
  cmake -S . -B build-win -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
    -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake >/dev/null
  cmake --build build-win ${1:+--target "$@"}
}

# Wine with a prefix inside build-win, set as the tests there run it. The
# prefix runs programs in a virtual desktop, so windows need no window manager
# to show.
prepare_wine() {
  # shellcheck source=cmake/wine_env.sh
  . "$ROOT/cmake/wine_env.sh" "$ROOT/build-win"
  if [ ! -f "$WINEPREFIX/.prepared" ]; then
    wineboot -i >/dev/null 2>&1
    wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null 2>&1
    wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 1024x768 /f >/dev/null 2>&1
    wineserver -w
    touch "$WINEPREFIX/.prepared"
  fi
}

# The Windows tests under Wine.
test_windows() {
  prepare_wine
  # One wine server for the whole run: each test program then starts in well
  # under a second, inside the test discovery's time limit. Now and then Wine
  # fails to start a program at all (no output): such a test gets one rerun.
  local status=0
  xvfb-run -a bash -c 'wineserver -p && wine cmd /c exit 0 >/dev/null 2>&1
    ctest --test-dir build-win --output-on-failure -j2 --repeat until-pass:2; status=$?
    wineserver -k; exit $status' || status=$?
  return $status
}

# The whole tree with clang, AddressSanitizer and UndefinedBehaviorSanitizer,
# plus the fuzz targets; the toolkit hosts stay out.
SANITIZER_ENV=(
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  ASAN_SYMBOLIZER_PATH=/usr/bin/llvm-symbolizer-14
)

build_asan() {
  cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=clang++ -DHARDPOINT_FUZZ=ON -DHARDPOINT_HOSTS=OFF >/dev/null
  cmake --build build-asan
}

test_asan() {
  env "${SANITIZER_ENV[@]}" ctest --test-dir build-asan --output-on-failure -j2
}

# Runs every fuzz target for $1 seconds from its checked-in seeds; new inputs
# collect in build-asan/fuzz-corpus, a crash input in build-asan/fuzz-crashes.
run_fuzzers() {
  local seconds=$1 failed=0
  mkdir -p build-asan/fuzz-crashes
  # The targets pass every input through a file: keep those in memory.
  local tmp=${TMPDIR:-/tmp}
  [ -w /dev/shm ] && tmp=/dev/shm
  for seeds in fuzz/corpus/*/; do
    local name
    name=$(basename "$seeds")
    local bin=build-asan/bin/fuzz_$name log=build-asan/fuzz-$name.log
    [ -x "$bin" ] || continue
    mkdir -p "build-asan/fuzz-corpus/$name"
    echo "== fuzz $name (${seconds}s)"
    if env "${SANITIZER_ENV[@]}" TMPDIR="$tmp" "$bin" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -artifact_prefix="build-asan/fuzz-crashes/$name-" \
      "build-asan/fuzz-corpus/$name" "$seeds" >"$log" 2>&1; then
      grep -E '^#[0-9]+.*DONE' "$log" | tail -n 1 || true
    else
      tail -n 60 "$log"
      echo "fuzz $name FAILED: crash input in build-asan/fuzz-crashes/" >&2
      failed=1
    fi
  done
  return $failed
}

# The sanitizer suite, then each fuzz target for a bounded time.
test_reliability() {
  build_asan
  test_asan
  run_fuzzers 30
}

cmd_fuzz() {
  install_deps
  build_asan
  run_fuzzers "${1:-600}"
}

# The release artifacts, from the trees the tests use: the Debian package
# (cpack in build/), the Windows zip (build-win/bin) and SHA256SUMS over both.
DIST_PACKAGE=hardpoint-editor

project_version() {
  sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/CMakeCache.txt
}

make_dist() {
  local version name stage epoch
  version=$(project_version)
  # Every archive's times are the last commit's, and its entries sorted, so
  # that two builds of one commit give the same bytes.
  # Outside a git checkout (a source tarball), the newest release's time.
  epoch=$(git log -1 --format=%ct 2>/dev/null) ||
    epoch=$(date -u -d "$(sed -n 's/^## [0-9.]* (\(.*\))$/\1/p' CHANGELOG.md | head -n 1)" +%s)
  export SOURCE_DATE_EPOCH=$epoch
  rm -rf dist build/package build-win/dist
  mkdir -p dist
  cpack --config build/CPackConfig.cmake -B build/package >/dev/null
  cp build/package/"${DIST_PACKAGE}_${version}"_*.deb dist/
  name=$DIST_PACKAGE-$version-windows-x64
  stage=build-win/dist/$name
  mkdir -p "$stage/examples"
  cp build-win/bin/HardpointEditor.exe build-win/bin/hardpoints.exe "$stage/"
  # CRLF, for any Windows editor.
  sed 's/$/\r/' docs/windows/README.txt >"$stage/README.txt"
  sed 's/$/\r/' LICENSE >"$stage/LICENSE.txt"
  sed 's/$/\r/' THIRD-PARTY-NOTICES >"$stage/THIRD-PARTY-NOTICES.txt"
  cp examples/*.iff "$stage/examples/"
  find "$stage" -exec touch -h -d "@$epoch" {} +
  (cd build-win/dist && find "$name" | LC_ALL=C sort | TZ=UTC zip -qX9 -@ "$ROOT/dist/$name.zip")
  # The installer, from the same files.
  cp editor/dialog/app_icon.ico build-win/dist/
  makensis -V2 -DVERSION="$version" -DSTAGE="$ROOT/$stage" \
    -DOUTFILE="$ROOT/dist/$DIST_PACKAGE-$version-windows-x64-setup.exe" cmake/windows/installer.nsi
  # The source of this commit, where there is one.
  if git rev-parse --verify -q HEAD >/dev/null 2>&1; then
    git archive --format=tar.gz --prefix="$DIST_PACKAGE-$version/" \
      -o "dist/$DIST_PACKAGE-$version.tar.gz" HEAD
  fi
  (cd dist && sha256sum -- *.deb *.zip *.exe *.tar.gz >SHA256SUMS)
  ls -l dist
}

# Checks the artifacts without installing anything: the package's fields
# and files, lintian, the unpacked programs, and the zipped ones under Wine.
test_dist() {
  local version deb zip scratch failed=0
  version=$(project_version)
  deb=$(echo dist/"${DIST_PACKAGE}_${version}"_*.deb)
  zip=dist/$DIST_PACKAGE-$version-windows-x64.zip
  if [ ! -f "$deb" ] || [ ! -f "$zip" ]; then
    echo "dist: no artifacts of version $version in dist/" >&2
    return 1
  fi
  fail() { echo "dist: $*" >&2; failed=1; }
  (cd dist && sha256sum --quiet -c SHA256SUMS) || fail "SHA256SUMS does not match"

  local info
  info=$(dpkg-deb --info "$deb")
  for field in "Package: $DIST_PACKAGE" "Version: $version" "Depends: .*libqt6widgets6" \
    "Depends: .*libstdc++6" "Description: [a-z]"; do
    grep -q "^ $field" <<<"$info" || fail "dpkg-deb --info has no '$field'"
  done
  local contents
  contents=$(dpkg-deb --contents "$deb" | awk '{print $6}')
  for file in bin/hardpoint-editor bin/hardpoints share/applications/hardpoint-editor.desktop \
    share/pixmaps/hardpoint-editor.xpm share/man/man1/hardpoints.1.gz \
    share/man/man1/hardpoint-editor.1.gz share/bash-completion/completions/hardpoints \
    share/doc/hardpoint-editor/copyright share/doc/hardpoint-editor/changelog.gz \
    share/doc/hardpoint-editor/THIRD-PARTY-NOTICES share/mime/packages/hardpoint-editor.xml \
    share/metainfo/org.tevlo.hardpoint_editor.metainfo.xml \
    share/icons/hicolor/48x48/apps/hardpoint-editor.png \
    share/icons/hicolor/256x256/apps/hardpoint-editor.png \
    share/icons/hicolor/scalable/apps/hardpoint-editor.svg; do
    grep -qx "\./usr/$file" <<<"$contents" || fail "the package lacks /usr/$file"
  done
  echo "== lintian $deb"
  local lint
  lint=$(lintian --pedantic --fail-on error "$deb") || fail "lintian reports errors"
  [ -z "$lint" ] || echo "$lint"
  ! grep -q 'hardening-no-' <<<"$lint" || fail "lintian finds binaries without hardening"

  scratch=$(mktemp -d)
  dpkg-deb -x "$deb" "$scratch/deb"
  cp examples/ship.iff "$scratch/"
  (
    cd "$scratch"
    [ "$(deb/usr/bin/hardpoints --version)" = "hardpoints $version" ] || exit 1
    [ "$(env -u DISPLAY deb/usr/bin/hardpoint-editor --version)" = "hardpoint-editor $version" ] ||
      exit 1
    listing=$(deb/usr/bin/hardpoints list ship.iff) && grep -q 'Cañón' <<<"$listing" || exit 1
    ! ldd deb/usr/bin/hardpoint-editor | grep 'not found'
  ) || fail "the unpacked programs do not run"
  bash -n "$scratch/deb/usr/share/bash-completion/completions/hardpoints" || fail "bash completion"

  prepare_wine
  unzip -q "$zip" -d "$scratch/zip"
  local dir=$scratch/zip/$DIST_PACKAGE-$version-windows-x64
  for file in HardpointEditor.exe hardpoints.exe README.txt LICENSE.txt THIRD-PARTY-NOTICES.txt \
    examples/ship.iff examples/empty_hard.iff; do
    [ -f "$dir/$file" ] || fail "the zip lacks $file"
  done
  for exe in HardpointEditor.exe hardpoints.exe; do
    strings -el "$dir/$exe" | grep -qx "$version" || fail "$exe has no version resource $version"
  done
  python3 cmake/pe_hardening.py "$dir/HardpointEditor.exe" "$dir/hardpoints.exe" ||
    fail "the .exe files lack ASLR, DEP or a fixed time stamp"
  # One Wine session under one X server; the editor must start on a mesh and
  # stay up until it is closed.
  (cd "$dir" && xvfb-run -a bash -c 'set -e
    [ "$(timeout 60 wine hardpoints.exe --version | tr -d "\r")" = "hardpoints $1" ]
    listing=$(timeout 60 wine hardpoints.exe list examples/ship.iff)
    grep -q "Cañón" <<<"$listing"
    # No shell expands the pattern there: the tool does.
    checked=$(timeout 60 wine hardpoints.exe check "examples\*.iff")
    grep -q "empty_hard.iff" <<<"$checked" && grep -q "ship.iff" <<<"$checked"
    wine HardpointEditor.exe examples/ship.iff & pid=$!
    sleep 4; kill -0 $pid; wineserver -k' _ "$version") ||
    fail "the zipped programs do not run under Wine"

  # The installer, silently, in a prefix of its own: the files, the Start
  # menu entry and "Open with" while installed, the installed editor starts,
  # and the uninstaller takes all of it away again.
  local setup=dist/$DIST_PACKAGE-$version-windows-x64-setup.exe
  [ -f "$setup" ] || fail "no installer"
  WINEPREFIX=$scratch/prefix xvfb-run -a bash -c 'set -e
    setup=$1 examples=$2
    fail() { echo "installer: $*" >&2; exit 1; }
    wineboot -i >/dev/null 2>&1
    timeout 120 wine "$setup" /S
    local_app=$(wine cmd /c echo %LOCALAPPDATA% 2>/dev/null | tr -d "\r")
    dir=$(winepath -u "$local_app\\Programs\\Tevlo Hardpoint Editor" 2>/dev/null)
    for file in HardpointEditor.exe hardpoints.exe uninstall.exe README.txt LICENSE.txt \
      THIRD-PARTY-NOTICES.txt examples/ship.iff; do
      [ -f "$dir/$file" ] || fail "$file is not installed in $dir"
    done
    menu=$(winepath -u "$(wine cmd /c echo %APPDATA% 2>/dev/null | tr -d "\r")\\Microsoft\\Windows\\Start Menu\\Programs")
    [ -f "$menu/Tevlo Hardpoint Editor.lnk" ] || fail "no Start menu entry in $menu"
    wine reg query "HKCU\\Software\\Classes\\.iff\\OpenWithProgids" 2>/dev/null |
      grep -q Tevlo.HardpointEditor.Mesh || fail "no Open with for .iff"
    wine reg query "HKCU\\Software\\Classes\\Tevlo.HardpointEditor.Mesh\\shell\\open\\command" \
      2>/dev/null | grep -q "HardpointEditor.exe" || fail "no open command"
    wine "$dir/HardpointEditor.exe" "$examples/ship.iff" & pid=$!
    sleep 4
    kill -0 $pid || fail "the installed editor did not stay up"
    kill $pid; wineserver -k; sleep 1
    timeout 120 wine "$dir/uninstall.exe" /S
    # The uninstaller runs on from a copy of itself once the first one ends.
    for _ in $(seq 60); do [ -e "$dir" ] || break; sleep 1; done
    [ ! -e "$dir" ] || fail "$dir is left after uninstalling: $(ls -A "$dir")"
    [ ! -e "$menu/Tevlo Hardpoint Editor.lnk" ] || fail "the Start menu entry is left"
    ! wine reg query "HKCU\\Software\\Classes\\Tevlo.HardpointEditor.Mesh" >/dev/null 2>&1 ||
      fail "the file type is left in the registry"
    ! wine reg query "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\TevloHardpointEditor" \
      >/dev/null 2>&1 || fail "the uninstall entry is left"
    wineserver -k' _ "$ROOT/$setup" "$ROOT/examples" || fail "the installer does not install and uninstall cleanly"
  rm -rf "$scratch"
  return $failed
}

# Builds the artifacts again from the same trees: every byte must be the
# same, so a time, a path or an order that leaks into them shows here.
test_reproducible() {
  local first
  first=$(cat dist/SHA256SUMS)
  sleep 2  # a build time that leaks in now differs
  make_dist >/dev/null
  if [ "$(cat dist/SHA256SUMS)" != "$first" ]; then
    echo "dist: a second build of the artifacts differs:" >&2
    diff <(echo "$first") dist/SHA256SUMS >&2
    return 1
  fi
  echo "== dist: the second build is byte for byte the first"
}

cmd_dist() {
  install_deps
  build_linux
  build_windows HardpointEditor hardpoints_tool
  make_dist
}

cmd_run() {
  install_deps
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build build --target hardpoint-editor
  if [ ! -x build/bin/hardpoint-editor ]; then
    echo "No editor is built yet." >&2
    exit 1
  fi
  exec build/bin/hardpoint-editor "$@"
}

# A screenshot of the editor's window with an example loaded, for the README.
cmd_shot() {
  install_deps "${SHOT_PACKAGES[@]}"
  build_linux
  local mesh
  mesh=examples/ship.iff
  mkdir -p docs
  # Settings of its own, so the view starts hidden whatever the user chose;
  # a screen wide enough for the window with its view.
  # The ship's hull, a reference model the build makes, opens with it and
  # shows the view.
  XDG_CONFIG_HOME=$(mktemp -d) xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
    build/bin/hardpoint-editor "$1" --model build/examples/hull.glb & pid=$!
    sleep 3
    xdotool key Down Down Down  # the list has the focus: show the turret
    sleep 1
    window=$(xdotool search --onlyvisible --name "^Tevlo Hardpoint Editor" | head -n 1)
    import -window "$window" docs/qt-view.png
    xdotool key F2  # the hardpoint view hidden: the dialog alone
    sleep 1
    import -window "$window" docs/qt-editor.png
    xdotool key Menu  # the context menu of the list, a window of its own
    sleep 1
    eval "$(xdotool getwindowgeometry --shell "$window")"
    import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage docs/qt-menu.png
    xdotool key Escape
    kill $pid' _ "$mesh"
  echo "== docs/qt-editor.png docs/qt-view.png docs/qt-menu.png"
}

# The Windows editor with its hardpoint view under Wine, for the README.
cmd_winshot() {
  install_deps "${SHOT_PACKAGES[@]}"
  build_windows HardpointEditor
  # The ship's hull, made by the Linux build's make_hull.
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build build --target example_hull
  mkdir -p docs
  prepare_wine
  # A virtual desktop as tall as the dialog and wide enough for the view
  # beside the centred dialog; the picture is the two of them. The model on
  # the command line shows the view.
  xvfb-run -a -s "-screen 0 1920x800x24" bash -c '
    wine explorer /desktop=shot,1760x312 build-win/bin/HardpointEditor.exe "$1" \
      --model "$(winepath -w build/examples/hull.glb)" & pid=$!
    sleep 8
    xdotool key Down Down Down  # the list has the focus: show the turret
    sleep 2
    import -window root -crop 1190x312+561+0 +repage docs/win-view.png
    xdotool key Menu  # the list still has the focus: its menu at the turret
    sleep 2
    import -window root -crop 1190x312+561+0 +repage docs/win-menu.png
    xdotool key Escape
    kill $pid; wineserver -k' _ examples/ship.iff
  echo "== docs/win-view.png docs/win-menu.png"
}

cmd_win() {
  install_deps
  build_windows HardpointEditor hardpoints_tool
  echo "== build-win/bin/HardpointEditor.exe build-win/bin/hardpoints.exe"
}

cmd_test() {
  install_deps
  build_linux
  test_linux
  test_reliability
  build_windows
  test_windows
  make_dist
  test_dist
  test_reproducible
}

case "${1:-}" in
  run) shift; cmd_run "$@" ;;
  test) shift; cmd_test "$@" ;;
  shot) shift; cmd_shot "$@" ;;
  winshot) shift; cmd_winshot "$@" ;;
  fuzz) shift; cmd_fuzz "$@" ;;
  win) shift; cmd_win "$@" ;;
  dist) shift; cmd_dist "$@" ;;
  *)
    echo "usage: $0 run|test|shot|winshot|fuzz [SECONDS]|win|dist" >&2
    exit 2
    ;;
esac
