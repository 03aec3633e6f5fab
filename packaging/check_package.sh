#!/usr/bin/env bash
# Checks the Debian package as a technician would meet it: lintian, the desktop
# entry and the AppStream data validated; installed with apt-get, the programs
# answering from their installed paths, the installed Kelvo started from an
# empty home folder under a real X display (it must set up the user's data
# folder, say where it is and show the login screen); removed again, with the
# user's data left alone.
#   packaging/check_package.sh build-package/kelvo_*.deb
set -euo pipefail

deb="$(realpath "$1")"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
work="$(mktemp -d)"
kelvo_pid=""
cleanup() {
    [ -n "$kelvo_pid" ] && kill "$kelvo_pid" 2>/dev/null || true
    if dpkg-query -W -f='${Status}' kelvo 2>/dev/null | grep -q "install ok installed"; then
        $sudo apt-get remove -y kelvo >/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "check_package: $*" >&2; exit 1; }

echo "== lintian"
# Errors and warnings fail the check; the one overridden warning is explained
# in packaging/lintian-overrides.
lintian_status=0
lintian --fail-on error,warning "$deb" >"$work/lintian.out" 2>&1 || lintian_status=$?
grep -v "running with root privileges" "$work/lintian.out" || true
[ "$lintian_status" -eq 0 ] || fail "lintian found errors or warnings"

echo "== desktop entry and AppStream data, as installed"
dpkg-deb -x "$deb" "$work/root"
desktop-file-validate "$work/root/usr/share/applications/org.kelvo.Kelvo.desktop"
appstreamcli validate --no-net "$work/root/usr/share/metainfo/org.kelvo.Kelvo.metainfo.xml"

echo "== install"
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y "$deb" >/dev/null
for program in /usr/bin/kelvo /usr/bin/kelvo-setup /usr/lib/kelvo/kelvo-sheet-reader; do
    [ -x "$program" ] || fail "$program is not installed"
    ! ldd "$program" | grep -q "not found" || fail "$program lacks a library: $(ldd "$program" | grep 'not found')"
done
# Help and version answer without a display.
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM kelvo --version | grep -q '^kelvo [0-9]' ||
    fail "kelvo --version"
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM kelvo --help | grep -q -- '--data' ||
    fail "kelvo --help"
kelvo-setup --version | grep -q '^kelvo-setup [0-9]' || fail "kelvo-setup --version"
kelvo-setup "$work/installation" >/dev/null
for part in personnel.mdb questions.mdb exam.mdb QuestionMap questions.xls examinee.xls wordtest.docx; do
    [ -e "$work/installation/$part" ] || fail "kelvo-setup made no $part"
done

echo "== first start from the menu, in an empty home folder"
home="$work/home"
mkdir -p "$home" "$work/elsewhere"
data="$home/.local/share/kelvo"
(
    cd "$work/elsewhere"
    export HOME="$home"
    unset XDG_DATA_HOME XDG_CONFIG_HOME
    xvfb-run -a -s "-screen 0 1366x768x24" bash -c '
        kelvo >"$HOME/kelvo.out" 2>&1 &
        pid=$!
        # The notice names the new data folder; OK leads on to the login screen.
        timeout 60 xdotool search --sync --onlyvisible --name "Kelvo" >/dev/null || exit 11
        sleep 1
        xdotool key Return
        for _ in $(seq 60); do
            xdotool search --onlyvisible --name "Kelvo" >/dev/null || break
            sleep 1
        done
        ! xdotool search --onlyvisible --name "Kelvo" >/dev/null || exit 12
        timeout 60 xdotool search --sync --onlyvisible --name "Login" >/dev/null || exit 13
        kill $pid
        wait $pid 2>/dev/null || true
    '
) || fail "the installed Kelvo did not say its new data folder and show the login screen ($?)"
for part in personnel.mdb questions.mdb exam.mdb QuestionMap; do
    [ -e "$data/$part" ] || fail "the first start made no $data/$part"
done

echo "== remove"
$sudo apt-get remove -y kelvo >/dev/null
[ ! -e /usr/bin/kelvo ] || fail "kelvo is still installed"
[ -e "$data/personnel.mdb" ] || fail "removing the package touched the user's data"
echo "package checked: $deb"
