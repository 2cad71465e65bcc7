#!/usr/bin/env bash
# The desktop's view of the editor: the menu entry and the software centre's
# metainfo pass their validators, and the mesh type is told by content, so a
# ship mesh (even without .iff) is ours while an ILBM image stays an image.
#   desktop_files_test.sh DESKTOP_FILE METAINFO MIME_XML MESH
set -euo pipefail
desktop=$1 metainfo=$2 mime=$3 mesh=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

desktop-file-validate "$desktop" || fail "desktop-file-validate $desktop"
appstreamcli validate --no-net --pedantic "$metainfo" || fail "appstreamcli validate $metainfo"

# A mime database of the system's types and ours alone.
mkdir -p "$work/data/mime/packages" "$work/home"
cp /usr/share/mime/packages/freedesktop.org.xml "$mime" "$work/data/mime/packages/"
XDG_DATA_DIRS=$work/data XDG_DATA_HOME=$work/home update-mime-database "$work/data/mime"
type_of() {
  XDG_DATA_DIRS=$work/data XDG_DATA_HOME=$work/home gio info -a standard::content-type "$1" |
    sed -n 's/^ *standard::content-type: //p'
}
cp "$mesh" "$work/ship.iff"
cp "$mesh" "$work/ship.mesh"
(cd "$work" && ppmmake red 5 3 >red.ppm && ppmtoilbm red.ppm >image.iff) 2>/dev/null
for case in "ship.iff application/x-tevlo-ship-mesh" "ship.mesh application/x-tevlo-ship-mesh" \
  "image.iff image/x-ilbm"; do
  read -r file want <<<"$case"
  got=$(type_of "$work/$file")
  [ "$got" = "$want" ] || fail "$file is typed '$got', not $want"
done
# Still an IFF file to whatever opens any IFF file.
grep -qx 'application/x-tevlo-ship-mesh application/x-iff' "$work/data/mime/subclasses" ||
  fail "the mesh type is not a sub-class of application/x-iff"
grep -qx 'MimeType=application/x-tevlo-ship-mesh;' "$desktop" || fail "the entry does not name the type"
echo "desktop files: ok"
