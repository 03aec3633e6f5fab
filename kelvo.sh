#!/usr/bin/env bash
# Prepares and starts Kelvo, or builds and runs every test.
#   ./kelvo.sh start   install what is missing, build, prepare ./kelvo-work (with demo content), start Kelvo
#   ./kelvo.sh test    install what is missing, build with sanitizers, run every test,
#                      then build, check, install and remove the Debian package
#   ./kelvo.sh package install what is missing, build the Debian package build-package/kelvo_*.deb
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
workdir="${KELVO_WORKDIR:-$here/kelvo-work}"
jobs="$(nproc 2>/dev/null || echo 2)"

packages=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev qt6-base-dev-tools libgl-dev qt6-translations-l10n
    # Qt Charts' CMake files need Qt OpenGL's, which Debian ships apart.
    qt6-charts-dev libqt6opengl6-dev
    libsqlcipher-dev libssl-dev libfreexl-dev libsimpleini-dev libzip-dev libpugixml-dev
    libxlsxwriter-dev
    fonts-wqy-microhei fonts-arphic-ukai fonts-arphic-uming
    python3-xlwt xvfb xauth
    postgresql pgbouncer libpq-dev
)
# What building and checking the Debian package needs beyond the build.
package_tools=(dpkg-dev file lintian desktop-file-utils appstream xdotool)

install_missing_packages() {
    local missing=()
    local wanted=("${packages[@]}" "$@")
    for p in "${wanted[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=""
    if [ "$(id -u)" -ne 0 ]; then
        command -v sudo >/dev/null || { echo "Please run as root to install: ${missing[*]}" >&2; exit 1; }
        sudo="sudo"
    fi
    $sudo apt-get update
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
}

start() {
    install_missing_packages
    cmake -S "$here" -B "$here/build-release" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DKELVO_BUILD_TESTS=OFF -DKELVO_BUILD_BENCH=OFF >/dev/null
    local targets=(kelvo-setup)
    if cmake --build "$here/build-release" --target help | grep -q '^kelvo:'; then
        targets+=(kelvo)
    fi
    cmake --build "$here/build-release" -j "$jobs" --target "${targets[@]}"
    if [ ! -e "$workdir/personnel.mdb" ]; then
        "$here/build-release/tools/setup/kelvo-setup" "$workdir" --demo
    fi
    echo "Working folder: $workdir"
    local program="$here/build-release/src/app/kelvo"
    if [ ! -x "$program" ]; then
        echo "The working folder is prepared; this build has no Kelvo program to start yet."
        return 0
    fi
    if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
        echo "没有图形显示，无法打开Kelvo窗口。 There is no display to show Kelvo on."
        echo "Run it on a desktop, or under a virtual display:  xvfb-run -a $0 start"
        exit 1
    fi
    cd "$workdir"
    exec "$program"
}

# Every benchmark once at its smallest size (KELVO_BENCH_SMOKE=1), so that one
# that stops building or running is caught at once; nothing is timed for real.
# Each must end well and print its figures in the one line form.
smoke_benchmarks() {
    local dir="$here/build-test/bench" failed=() log
    log="$(mktemp)"
    for program in "$dir"/bench_*; do
        [ -f "$program" ] && [ -x "$program" ] || continue
        local name
        name="$(basename "$program")"
        case "$name" in bench_bare_dialog | bench_kelvo_startup) continue ;; esac
        echo "smoke run: $name"
        if ! (cd "$dir" && KELVO_BENCH_SMOKE=1 QT_QPA_PLATFORM=offscreen \
            ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 timeout 900 "$program") >"$log" 2>&1 ||
            ! grep -Eq '^[^ ]+ [0-9]+ kelvo=[0-9.]+ limit=[0-9.]+ ratio=[0-9.]+' "$log"; then
            tail -n 20 "$log"
            failed+=("$name")
        fi
    done
    rm -f "$log"
    if [ ${#failed[@]} -gt 0 ]; then
        echo "benchmarks that failed their smoke run: ${failed[*]}" >&2
        return 1
    fi
}

run_tests() {
    install_missing_packages "${package_tools[@]}"
    cmake -S "$here" -B "$here/build-test" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKELVO_SANITIZE=ON
    cmake --build "$here/build-test" -j "$jobs"
    smoke_benchmarks
    ctest --test-dir "$here/build-test" --output-on-failure -j "$jobs"
    build_package
    "$here/packaging/check_package.sh" "$(package_file)"
}

build_package() {
    install_missing_packages "${package_tools[@]}"
    # Debian's hardening flags, as a package built by dpkg-buildpackage gets them.
    local flags="hardening=+all"
    CXXFLAGS="$(DEB_BUILD_MAINT_OPTIONS=$flags dpkg-buildflags --get CXXFLAGS) $(DEB_BUILD_MAINT_OPTIONS=$flags dpkg-buildflags --get CPPFLAGS)" \
    LDFLAGS="$(DEB_BUILD_MAINT_OPTIONS=$flags dpkg-buildflags --get LDFLAGS)" \
        cmake -S "$here" -B "$here/build-package" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX=/usr -DKELVO_BUILD_TESTS=OFF -DKELVO_BUILD_BENCH=OFF >/dev/null
    cmake --build "$here/build-package" -j "$jobs"
    rm -f "$here"/build-package/kelvo_*.deb
    (cd "$here/build-package" && cpack -G DEB >/dev/null)
    echo "Package: $(package_file)"
}

package_file() {
    ls "$here"/build-package/kelvo_*.deb
}

case "${1:-}" in
    start) start ;;
    test) run_tests ;;
    package) build_package ;;
    *) echo "usage: $0 start|test|package" >&2; exit 2 ;;
esac
