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

# One time for everything a build makes (archive entries, Qt's resources,
# the package's files), so two clones of one commit give the same bytes: the
# commit's time in a git checkout of this tree, else the time `git archive`
# wrote into .source-date when it made the source tarball.
source_date_epoch() {
  local top stamp
  if top=$(git -C "$ROOT" rev-parse --show-toplevel 2>/dev/null) && [ "$top" = "$ROOT" ]; then
    git -C "$ROOT" log -1 --format=%ct
    return
  fi
  stamp=$(cat "$ROOT/.source-date" 2>/dev/null || true)
  if [[ $stamp =~ ^[0-9]+$ ]]; then
    echo "$stamp"
  else
    echo "build.sh: no commit time: not a git checkout of this tree, and .source-date holds none" >&2
    return 1
  fi
}
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(source_date_epoch) || exit 1
fi
export SOURCE_DATE_EPOCH

# Debian packages each stage needs: a command installs only what it uses, so
# a first `run` brings just the editor's build.
# Building and starting the editor (the whole tree's configuration needs the
# tool's and the model readers' headers too; Qt's SVG module renders the
# theme icons).
RUN_PACKAGES=(
  cmake ninja-build g++
  # Linux editor: Qt 6 Widgets (its GUI library brings the xcb and offscreen
  # platforms).
  qt6-base-dev qt6-svg-dev
  libcli11-dev nlohmann-json3-dev  # the hardpoints tool
  libtinygltf-dev libtinyobjloader-dev  # the reference model's glTF and OBJ readers
  libstb-dev  # the SVG view's hull pictures as PNG
)
# The tests on Linux.
TEST_PACKAGES=(
  libgtest-dev libgmock-dev libbenchmark-dev locales
  python3  # remakes the Windows icon, which a test compares with the checked-in one
  sox netpbm
  # A virtual X server and input: the Linux editor's smoke test.
  xvfb xauth xdotool
  # The Linux editor's accessibility test: a session bus (dbus-launch), the
  # accessibility bus and Debian's Python bindings that read it.
  dbus-x11 at-spi2-core python3-pyatspi
  # The desktop files' checks: the entry's and the metainfo's validators, and
  # a private mime database to type a mesh and an image with.
  desktop-file-utils appstream shared-mime-info libglib2.0-bin
  libexpat1-dev  # the tool's tests read its SVG back with a real XML parser
  # The saves' tests on disks where an overwrite needs room: loop-mounted
  # btrfs and ext4 images (mount sets up the loop device).
  btrfs-progs e2fsprogs mount
  # The glTF round trip's test: a real Blender (with its glTF add-on, which
  # needs numpy) imports, edits and exports the hardpoints' nodes.
  blender python3-numpy
  # Sanitizer build and libFuzzer (the fuzzer runtime is in libclang-rt-14-dev;
  # llvm-14 brings the symbolizer for readable reports).
  clang libclang-rt-14-dev llvm-14
)
# Windows editor: mingw-w64 cross compiler and resource compiler; Wine runs
# its tests and the release's programs, under a virtual X server.
WIN_PACKAGES=(g++-mingw-w64-x86-64-posix mingw-w64-tools wine wine64 xvfb xauth)
# Release artifacts: CPack's DEB generator runs dpkg-shlibdeps (dpkg-dev),
# the Windows zip and installer, and the package's check with lintian.
DIST_PACKAGES=(dpkg-dev file zip unzip lintian nsis python3
  osslsigncode gnupg openssl)  # signing, where keys are configured, and its test
# The screenshots' extra.
SHOT_PACKAGES=(imagemagick xvfb xauth xdotool)

# Installs the given packages, whichever are missing.
install_deps() {
  local sudo="" missing=()
  [ "$(id -u)" -ne 0 ] && sudo=sudo
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  if ((${#missing[@]})); then
    echo "== installing: ${missing[*]}"
    $sudo apt-get update
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
  fi
}

# Number text must not follow the locale: tests run under a comma-decimal one.
prepare_locale() {
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo=sudo
  if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf8$'; then
    $sudo sed -i 's/^# *\(de_DE.UTF-8 UTF-8\)/\1/' /etc/locale.gen
    grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen || echo 'de_DE.UTF-8 UTF-8' | $sudo tee -a /etc/locale.gen >/dev/null
    $sudo locale-gen
  fi
}

# Whether the trees are built with their tests and benchmarks: `test` does;
# the other commands build only what they run or ship.
TESTS=OFF

build_linux() {
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHARDPOINT_TESTS=$TESTS \
    -DHARDPOINT_BENCH=$TESTS >/dev/null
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
    -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DHARDPOINT_TESTS=$TESTS >/dev/null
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
  install_deps "${RUN_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
  build_asan
  run_fuzzers "${1:-600}"
}

DIST_PACKAGE=hardpoint-editor

project_version() {
  sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/CMakeCache.txt
}

# Signs a Windows program or installer in place with Authenticode where a
# code-signing certificate and its key are configured (PEM files); the
# signing time is the build's, so a signed build of one commit is the same
# too.
authenticode_sign() {
  [ -n "${HARDPOINT_SIGN_CERT:-}" ] && [ -n "${HARDPOINT_SIGN_KEY:-}" ] || return 0
  osslsigncode sign -certs "$HARDPOINT_SIGN_CERT" -key "$HARDPOINT_SIGN_KEY" -h sha256 \
    -n "Tevlo Hardpoint Editor" -time "$SOURCE_DATE_EPOCH" -in "$1" -out "$1.signed" >/dev/null
  mv "$1.signed" "$1"
}

# The release artifacts, from the trees the tests use: the Debian package
# (cpack in build/), the Windows zip and installer (build-win/bin) and
# SHA256SUMS over all of them, in DIST_DIR (dist/ unless set). Signed where
# keys are configured: HARDPOINT_SIGN_CERT and HARDPOINT_SIGN_KEY (a
# code-signing certificate and its private key, PEM) sign the .exe files and
# the installer, HARDPOINT_GPG_KEY (a GPG key's id or address) signs
# SHA256SUMS into SHA256SUMS.asc.
make_dist() {
  local version name stage epoch out=${DIST_DIR:-dist}
  version=$(project_version)
  # Every archive's times are the commit's (SOURCE_DATE_EPOCH), and its
  # entries sorted, so that two builds of one commit give the same bytes.
  epoch=$SOURCE_DATE_EPOCH
  rm -rf "$out" build/package build-win/dist
  mkdir -p "$out"
  cpack --config build/CPackConfig.cmake -B build/package >/dev/null
  cp build/package/"${DIST_PACKAGE}_${version}"_*.deb "$out/"
  name=$DIST_PACKAGE-$version-windows-x64
  stage=build-win/dist/$name
  mkdir -p "$stage/examples"
  cp build-win/bin/HardpointEditor.exe build-win/bin/hardpoints.exe "$stage/"
  authenticode_sign "$stage/HardpointEditor.exe"
  authenticode_sign "$stage/hardpoints.exe"
  # CRLF, for any Windows editor.
  sed 's/$/\r/' docs/windows/README.txt >"$stage/README.txt"
  sed 's/$/\r/' LICENSE >"$stage/LICENSE.txt"
  sed 's/$/\r/' THIRD-PARTY-NOTICES >"$stage/THIRD-PARTY-NOTICES.txt"
  cp examples/*.iff "$stage/examples/"
  find "$stage" -exec touch -h -d "@$epoch" {} +
  (cd build-win/dist && find "$name" | LC_ALL=C sort | TZ=UTC zip -qX9 -@ "$ROOT/$out/$name.zip")
  # The installer, from the same files.
  cp editor/dialog/app_icon.ico build-win/dist/
  local setup=$ROOT/$out/$DIST_PACKAGE-$version-windows-x64-setup.exe
  makensis -V2 -DVERSION="$version" -DSTAGE="$ROOT/$stage" -DOUTFILE="$setup" cmake/windows/installer.nsi
  authenticode_sign "$setup"
  # The source of this commit, where this tree is a git checkout of its own
  # (an unpacked tarball is not, even inside another repository); its
  # .source-date gets the commit's time. gzip -n keeps its own time out.
  local top
  if top=$(git -C "$ROOT" rev-parse --show-toplevel 2>/dev/null) && [ "$top" = "$ROOT" ]; then
    git -C "$ROOT" archive --format=tar --prefix="$DIST_PACKAGE-$version/" HEAD |
      gzip -9n >"$out/$DIST_PACKAGE-$version.tar.gz"
  fi
  (cd "$out" && sha256sum -- *.deb *.zip *.exe $(compgen -G '*.tar.gz' || true) >SHA256SUMS)
  if [ -n "${HARDPOINT_GPG_KEY:-}" ]; then
    gpg --batch --yes --local-user "$HARDPOINT_GPG_KEY" --armor --detach-sign \
      --output "$out/SHA256SUMS.asc" "$out/SHA256SUMS"
  else
    echo "== dist: SHA256SUMS is not signed: no GPG key is configured (HARDPOINT_GPG_KEY)"
  fi
  if [ -z "${HARDPOINT_SIGN_CERT:-}" ] || [ -z "${HARDPOINT_SIGN_KEY:-}" ]; then
    echo "== dist: the .exe files and the installer are not signed: no code-signing" \
      "certificate is configured (HARDPOINT_SIGN_CERT and HARDPOINT_SIGN_KEY)"
  fi
  ls -l "$out"
}

# A signed release with a throwaway GPG key and code-signing certificate
# made for the test, in build/dist-signed: both kinds of signature verify.
test_signing() {
  local keys out=build/dist-signed failed=0
  keys=$(mktemp -d)
  openssl req -x509 -newkey rsa:2048 -nodes -keyout "$keys/key.pem" -out "$keys/cert.pem" \
    -days 2 -subj "/CN=Tevlo Hardpoint Editor test signing" \
    -addext "extendedKeyUsage=codeSigning" 2>/dev/null
  mkdir -m 700 "$keys/gnupg"
  GNUPGHOME=$keys/gnupg gpg --batch --quiet --passphrase '' \
    --quick-generate-key "Tevlo test signing <signing@tevlo.example>" rsa2048 sign 1d 2>/dev/null
  GNUPGHOME=$keys/gnupg DIST_DIR=$out HARDPOINT_GPG_KEY=signing@tevlo.example \
    HARDPOINT_SIGN_CERT=$keys/cert.pem HARDPOINT_SIGN_KEY=$keys/key.pem make_dist >/dev/null
  GNUPGHOME=$keys/gnupg gpg --batch --quiet --verify "$out/SHA256SUMS.asc" "$out/SHA256SUMS" 2>/dev/null ||
    { echo "signing: SHA256SUMS.asc does not verify" >&2; failed=1; }
  (cd "$out" && sha256sum --quiet -c SHA256SUMS) || { echo "signing: SHA256SUMS does not match" >&2; failed=1; }
  local version unzipped
  version=$(project_version)
  unzipped=$keys/zip
  unzip -q "$out/$DIST_PACKAGE-$version-windows-x64.zip" -d "$unzipped"
  for exe in "$out/$DIST_PACKAGE-$version-windows-x64-setup.exe" \
    "$unzipped/$DIST_PACKAGE-$version-windows-x64/HardpointEditor.exe" \
    "$unzipped/$DIST_PACKAGE-$version-windows-x64/hardpoints.exe"; do
    osslsigncode verify -CAfile "$keys/cert.pem" -in "$exe" >"$keys/verify.log" 2>&1 ||
      { echo "signing: $(basename "$exe") has no valid signature:" >&2; tail -n 5 "$keys/verify.log" >&2; failed=1; }
  done
  # An unsigned program is refused by the same check, so the check means something.
  ! osslsigncode verify -CAfile "$keys/cert.pem" -in build-win/bin/hardpoints.exe >/dev/null 2>&1 ||
    { echo "signing: an unsigned program passes the check" >&2; failed=1; }
  rm -rf "$keys" "$out"
  ((failed == 0)) && echo "== dist: the signed release verifies (GPG and Authenticode)"
  return $failed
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
  # Stack protection, which lintian does not look for: the programs call the
  # C library's check.
  for program in hardpoint-editor hardpoints; do
    # grep -c reads to the end: -q would stop readelf early, which pipefail takes for a failure.
    readelf -W --dyn-syms "$scratch/deb/usr/bin/$program" | grep -c '__stack_chk_fail' >/dev/null ||
      fail "$program is built without stack protection"
  done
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
  python3 -B cmake/pe_hardening.py "$dir/HardpointEditor.exe" "$dir/hardpoints.exe" ||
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
    # The commands its README shows, as written, from the unzipped folder.
    tr -d "\r" <README.txt | sed -n "s/^    hardpoints /hardpoints.exe /p" >"$2/readme-commands"
    [ -s "$2/readme-commands" ]
    while read -r -a words; do
      timeout 60 wine "${words[@]}" >/dev/null || { echo "README.txt: ${words[*]} fails" >&2; exit 1; }
    done <"$2/readme-commands"
    wine HardpointEditor.exe examples/ship.iff & pid=$!
    sleep 4; kill -0 $pid; wineserver -k' _ "$version" "$scratch") ||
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
    # The PATH: untouched unless asked for (/PATH, the unticked choice), and
    # then put back as it was by the uninstaller, the user'"'"'s own entries kept.
    user_path() { wine reg query "HKCU\\Environment" /v Path 2>/dev/null | tr -d "\r" |
      sed -n "s/^ *Path *REG_[A-Z_]* *//p"; }
    [ -z "$(user_path)" ] || fail "a default install left a PATH: $(user_path)"
    wine reg add "HKCU\\Environment" /v Path /t REG_EXPAND_SZ /d "C:\\keep;;C:\\also" /f >/dev/null 2>&1
    timeout 120 wine "$setup" /S /PATH
    [ "$(user_path)" = "C:\\keep;;C:\\also;$local_app\\Programs\\Tevlo Hardpoint Editor" ] ||
      fail "/PATH did not add the folder to the PATH: $(user_path)"
    timeout 120 wine "$dir/uninstall.exe" /S
    for _ in $(seq 60); do [ -e "$dir" ] || break; sleep 1; done
    [ "$(user_path)" = "C:\\keep;;C:\\also" ] || fail "the uninstaller did not put the PATH back: $(user_path)"
    wineserver -k' _ "$ROOT/$setup" "$ROOT/examples" || fail "the installer does not install and uninstall cleanly"
  rm -rf "$scratch"
  return $failed
}

# Builds the artifacts again, from the source tarball unpacked elsewhere as a
# fresh clone would be (every file's time the moment of unpacking, another
# folder, later, no git of its own, inside someone else's repository): every
# byte must be the same, so a time, a path or an order that leaks into them
# shows here, and the tarball is shown to build with its own build.sh.
test_reproducible() {
  local version tarball scratch
  version=$(project_version)
  tarball=$ROOT/dist/$DIST_PACKAGE-$version.tar.gz
  local top
  if ! top=$(git -C "$ROOT" rev-parse --show-toplevel 2>/dev/null) || [ "$top" != "$ROOT" ]; then
    # An unpacked tarball makes none: this check belongs to the commit's tree.
    echo "== dist: not a git checkout, so no source tarball to build again; not checked here"
    return 0
  fi
  [ -f "$tarball" ] || { echo "dist: no source tarball to build again" >&2; return 1; }
  scratch=$(mktemp -d)
  git -C "$scratch" init -q  # a repository around it, whose commit time must not leak in
  tar -xzf "$tarball" -C "$scratch"
  sleep 2  # a build time that leaks in now differs
  find "$scratch/$DIST_PACKAGE-$version" -exec touch -h {} +
  echo "== dist: building again from the source tarball in $scratch"
  if ! (cd "$scratch/$DIST_PACKAGE-$version" && env -u SOURCE_DATE_EPOCH ./build.sh dist >"$scratch/dist.log" 2>&1); then
    tail -n 40 "$scratch/dist.log" >&2
    echo "dist: the source tarball does not build" >&2
    return 1
  fi
  if ! diff <(grep -v '\.tar\.gz$' dist/SHA256SUMS) "$scratch/$DIST_PACKAGE-$version/dist/SHA256SUMS" >&2; then
    echo "dist: the artifacts built from the source tarball differ (above)" >&2
    return 1
  fi
  rm -rf "$scratch"
  echo "== dist: the build from the source tarball is byte for byte the first"
}

cmd_dist() {
  install_deps "${RUN_PACKAGES[@]}" "${WIN_PACKAGES[@]}" "${DIST_PACKAGES[@]}"
  build_linux
  build_windows HardpointEditor hardpoints_tool
  make_dist
}

# With no FILE, a scratch copy of the example mesh, so a first start shows
# a loaded editor and the example stays as shipped.
cmd_run() {
  install_deps "${RUN_PACKAGES[@]}"
  # A tree configured before keeps its settings (the tests, where `test`
  # built them); a first one builds no tests, which would need their tools.
  if [ -f build/CMakeCache.txt ]; then
    cmake -S . -B build -G Ninja >/dev/null
  else
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHARDPOINT_TESTS=OFF \
      -DHARDPOINT_BENCH=OFF >/dev/null
  fi
  cmake --build build --target hardpoint-editor
  if [ ! -x build/bin/hardpoint-editor ]; then
    echo "No editor is built yet." >&2
    exit 1
  fi
  if (($# == 0)); then
    local scratch
    scratch=$(mktemp -d "${TMPDIR:-/tmp}/hardpoint-editor.XXXXXX")
    cp examples/ship.iff "$scratch/"
    echo "== a scratch copy of the example: $scratch/ship.iff"
    set -- "$scratch/ship.iff"
  fi
  exec build/bin/hardpoint-editor "$@"
}

# A screenshot of the editor's window with an example loaded, for the README.
cmd_shot() {
  install_deps "${RUN_PACKAGES[@]}" "${SHOT_PACKAGES[@]}"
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
    # The context menu of the list, a window of its own, at the first row so
    # all of it shows over the window.
    xdotool key Home
    sleep 1
    xdotool key Menu
    sleep 1
    eval "$(xdotool getwindowgeometry --shell "$window")"
    import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage docs/qt-menu.png
    xdotool key Escape
    kill $pid' _ "$mesh"
  echo "== docs/qt-editor.png docs/qt-view.png docs/qt-menu.png"
}

# The Windows editor with its hardpoint view under Wine, for the README.
cmd_winshot() {
  install_deps "${RUN_PACKAGES[@]}" "${WIN_PACKAGES[@]}" "${SHOT_PACKAGES[@]}"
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
  # The window at 100% and 200% scale (96 and 192 dots per inch), in a
  # prefix of its own so the tests' prefix keeps its 96.
  (
    export WINEPREFIX=$ROOT/build-win/wineprefix-dpi
    if [ ! -f "$WINEPREFIX/.prepared" ]; then
      wineboot -i >/dev/null 2>&1
      wineserver -w
      touch "$WINEPREFIX/.prepared"
    fi
    for scale in 100:96:700x380 200:192:1340x720; do
      IFS=: read -r percent dpi desktop <<<"$scale"
      wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
      wineserver -w
      xvfb-run -a -s "-screen 0 1400x800x24" bash -c '
        wine explorer /desktop=shot,$2 build-win/bin/HardpointEditor.exe "$1" & pid=$!
        sleep 7
        import -window root -crop $2+0+0 +repage "$3"
        kill $pid; wineserver -k' _ examples/ship.iff "$desktop" "docs/win-dpi-$percent.png"
    done
  )
  echo "== docs/win-dpi-100.png docs/win-dpi-200.png"
}

cmd_win() {
  install_deps "${RUN_PACKAGES[@]}" "${WIN_PACKAGES[@]}"
  build_windows HardpointEditor hardpoints_tool
  echo "== build-win/bin/HardpointEditor.exe build-win/bin/hardpoints.exe"
}

# The files in the source tree that git does not track, outside the build
# trees and dist/: a build or a test must leave none behind.
stray_files() {
  git -C "$ROOT" status --porcelain --ignored 2>/dev/null |
    grep -E '^(\?\?|!!) ' | grep -vE '^.. "?(build|build-[a-z]+|dist|\.wine)/' || true
}

cmd_test() {
  install_deps "${RUN_PACKAGES[@]}" "${TEST_PACKAGES[@]}" "${WIN_PACKAGES[@]}" "${DIST_PACKAGES[@]}"
  prepare_locale
  TESTS=ON
  local stray_before
  stray_before=$(stray_files)
  build_linux
  test_linux
  test_reliability
  build_windows
  test_windows
  make_dist
  test_dist
  test_reproducible
  test_signing
  if [ "$(stray_files)" != "$stray_before" ]; then
    echo "test: the build or the tests wrote into the source tree:" >&2
    diff <(echo "$stray_before") <(stray_files) >&2
    return 1
  fi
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
