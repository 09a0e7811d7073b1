#!/usr/bin/env bash
# The Debian package, end to end: cpack builds it from the build folder, dpkg-deb unpacks it
# into a temporary root, and the unpacked program is started offscreen with a fresh home. It
# must make its library in the home from the installed template (nothing beside itself), and
# the frame pictures must be found from the installed location. The shipped launcher and
# metainfo are validated and the icon is checked in every size.
#   test_package.sh <build folder> <probe executable>
# Exit 77 (skipped) when cpack, dpkg-deb or dpkg-shlibdeps (dpkg-dev) is missing.
set -euo pipefail
build=$1
probe=$2
id=org.fotarix.Fotarix

for tool in cpack dpkg-deb dpkg-shlibdeps; do
    if ! command -v "$tool" >/dev/null; then
        echo "test_package skipped: $tool is not installed"
        exit 77
    fi
done

work=$(mktemp -d)
pid=
cleanup() {
    if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/pkg" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log"; fail "cpack did not make the package"; }
debs=("$work"/pkg/fotarix_*.deb)
[ -f "${debs[0]}" ] || fail "no fotarix_*.deb was made"
depends=$(dpkg-deb -f "${debs[0]}" Depends)
for needed in fonts-noto-cjk qt6-image-formats-plugins gstreamer1.0-plugins-good qt6-translations-l10n libqt6widgets6 libsqlite3-0; do
    [[ "$depends" == *"$needed"* ]] || fail "the package does not depend on $needed: $depends"
done
dpkg-deb -x "${debs[0]}" "$work/root"
usr=$work/root/usr

# The layout.
for f in bin/fotarix share/fotarix/Model.dll share/fotarix/help.html \
         share/applications/$id.desktop share/metainfo/$id.metainfo.xml \
         share/mime/packages/$id.xml share/icons/hicolor/scalable/apps/$id.svg; do
    [ -f "$usr/$f" ] || fail "$f is not in the package"
done
if [ -f "$build/FotarixScr.scr" ]; then
    [ -x "$usr/bin/FotarixScr.scr" ] || fail "bin/FotarixScr.scr is not in the package"
    [ -x "$usr/share/fotarix/FotarixScr.scr" ] || fail "the screen saver cannot be found among the shipped files"
fi
[ "$(ls "$build/PicFrame")" = "$(ls "$usr/share/fotarix/PicFrame")" ] || fail "the frame pictures differ from the build's"
cmp -s "$build/Model.dll" "$usr/share/fotarix/Model.dll" || fail "the template differs from the build's"
for size in 16 22 24 32 48 64 128 256; do
    [ -s "$usr/share/icons/hicolor/${size}x${size}/apps/$id.png" ] || fail "no ${size}x${size} icon"
done
grep -qx "Icon=$id" "$usr/share/applications/$id.desktop" || fail "the launcher names another icon"
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$usr/share/applications/$id.desktop" || fail "desktop-file-validate"
fi
if command -v appstreamcli >/dev/null; then
    appstreamcli validate --no-net "$usr/share/metainfo/$id.metainfo.xml" || fail "appstreamcli validate"
fi
if command -v update-mime-database >/dev/null; then
    mkdir -p "$work/mime"
    cp -r "$usr/share/mime/packages" "$work/mime/"
    update-mime-database "$work/mime" >/dev/null 2>&1 || fail "update-mime-database refused the file type"
    grep -q '\*\.pmd' "$work/mime/globs2" || fail "the file type has no *.pmd pattern"
    grep -q 'application/x-fotarix-library' "$work/mime/magic" || fail "the file type has no header check"
fi

# The unpacked program with a fresh home.
home=$work/home
mkdir -p "$home" "$work/tmp" "$work/runtime"
chmod 700 "$work/runtime"
export HOME=$home XDG_DATA_HOME=$home/.local/share XDG_CONFIG_HOME=$home/.config \
    XDG_CACHE_HOME=$home/.cache XDG_RUNTIME_DIR=$work/runtime TMPDIR=$work/tmp QT_QPA_PLATFORM=offscreen
unset FOTARIX_HOME
cp "$probe" "$usr/bin/probe_installed"
library=$XDG_DATA_HOME/Fotarix/PicData.pmd
"$usr/bin/fotarix" >"$work/fotarix.log" 2>&1 &
pid=$!
albums=
for _ in $(seq 1 240); do
    kill -0 "$pid" 2>/dev/null || { cat "$work/fotarix.log"; fail "the installed program ended at start-up"; }
    if [ -f "$library" ]; then
        albums=$("$usr/bin/probe_installed" "$library" | grep '^album=' || true)
        [ -n "$albums" ] && break
    fi
    sleep 0.25
done
[ "$albums" = "album=数码相册" ] || fail "no library with its root album in $library (albums: $albums)"
grep -qxF "picdbname=$library" "$XDG_DATA_HOME/Fotarix/fotarix.ini" || fail "the settings file does not name $library"
left=$(cd "$usr" && find . -name 'fotarix.ini' -o -name '*.pmd')
[ -z "$left" ] || fail "files were written beside the installed program: $left"

kill "$pid"
wait "$pid" 2>/dev/null || true
pid=

# "fotarix PATH" with a file that is no library: the program ends after saying so, and neither
# the file nor the settings file changes.
printf 'notes, not a photo library\n%.0s' $(seq 1 200) >"$work/notes.pmd"
before=$(cksum <"$work/notes.pmd")
settings=$(cksum <"$XDG_DATA_HOME/Fotarix/fotarix.ini")
status=0
timeout 120 "$usr/bin/fotarix" "$work/notes.pmd" >"$work/notes.log" 2>&1 || status=$?
[ "$status" -eq 1 ] || { cat "$work/notes.log"; fail "the program given a non-library ended with $status"; }
[ "$(cksum <"$work/notes.pmd")" = "$before" ] || fail "the non-library file was changed"
[ "$(cksum <"$XDG_DATA_HOME/Fotarix/fotarix.ini")" = "$settings" ] || fail "the settings file was changed"

report=$("$usr/bin/probe_installed")
[ "$(grep '^program=' <<<"$report")" = "program=$usr/share/fotarix/" ] || fail "shipped files looked for elsewhere: $report"
[ "$(grep '^home=' <<<"$report")" = "home=$XDG_DATA_HOME/Fotarix/" ] || fail "home elsewhere: $report"
frames=$(grep '^frame=' <<<"$report" | wc -l)
[ "$frames" -gt 0 ] && [ "$frames" -eq "$(ls "$build/PicFrame" | wc -l)" ] ||
    fail "the installed frames are not listed: $report"
echo "package $(basename "${debs[0]}"): layout, validators, first start and frames all right"
