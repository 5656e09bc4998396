#!/usr/bin/env bash
# build.sh run   - install what is missing, build and start the program
# build.sh test  - the same set-up, then the whole test suite (CTest)
# build.sh bench - the same set-up, then the benchmark (on a private X server
#                  of its own when no display is set, and offscreen)
# build.sh build - the set-up and the build of the program only
#
# One build folder serves all four: run and build leave the tests out
# (BUILD_TESTING=OFF), test and bench put them in. Switching re-runs cmake
# (under a second) and recompiles nothing.
set -euo pipefail
cd "$(dirname "$0")"

# Debian packages the build, the tests and the program need at run time.
packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-svg-dev libqt6svg6 qt6-translations-l10n
  fonts-liberation
  desktop-file-utils appstream dpkg-dev file binutils lintian
  python3 poppler-utils libglib2.0-bin
  locales
  xvfb
  sshfs fuse3 socat openssh-sftp-server
  at-spi2-core python3-pyatspi dbus-daemon dbus-bin xdotool
  libqt6sql6-psql libpq-dev
  postgresql-15 postgresql-client-15 openssl
)

install_missing() {
  local missing=()
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    # Plain Debian often has no sudo: say what to run as root instead.
    if ! command -v sudo >/dev/null 2>&1 || ! sudo -v; then
      echo "build.sh: these Debian packages are missing and this user cannot install them:" >&2
      echo "  ${missing[*]}" >&2
      echo "Install them as root, then run build.sh again as yourself:" >&2
      echo "  su -c 'apt-get update && apt-get install -y --no-install-recommends ${missing[*]}'" >&2
      echo "Нужные пакеты не установлены, а этот пользователь не может их поставить." >&2
      echo "Выполните команду выше от имени root (su -c ...), затем снова build.sh." >&2
      exit 1
    fi
    sudo=(sudo)
  fi
  "${sudo[@]}" apt-get update
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
}

build_dir=${BUILD_DIR:-build}
# Under CI warnings are errors. Once on, a build folder keeps it (the code
# builds without warnings), so that switching never recompiles everything.
strict=()
case ${CI:-} in ''|false|0) ;; *) strict=(-DINFOTEST_WERROR=ON) ;; esac
# configure_and_build ON|OFF: with or without the tests and the benchmark.
configure_and_build() {
  cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo} \
        -DBUILD_TESTING="$1" "${strict[@]}"
  cmake --build "$build_dir"
}

# The benchmark measures on the X platform too: without a display it starts
# a private Xvfb for the run and stops it afterwards. The teacher's table
# follows the pupil's program, with the same options.
bench() {
  local xvfb_pid=""
  if [ -z "${DISPLAY:-}" ] && command -v Xvfb >/dev/null; then
    local n
    for n in $(seq 90 140); do
      [ -e "/tmp/.X${n}-lock" ] || [ -e "/tmp/.X11-unix/X${n}" ] || break
    done
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 100); do
      [ -e "/tmp/.X11-unix/X${n}" ] && break
      sleep 0.05
    done
    export DISPLAY=":$n"
  fi
  local rc=0
  "$build_dir/bench/infotest-bench" "$@" || rc=$?
  "$build_dir/bench/infotest-bench-teacher" "$@" || rc=$?
  [ -z "$xvfb_pid" ] || kill "$xvfb_pid"
  return $rc
}

cmd=${1:-run}
case "$cmd" in
  run)   install_missing; configure_and_build OFF; exec "$build_dir/app/infotest" ;;
  test)  install_missing; configure_and_build ON
         ctest --test-dir "$build_dir" --output-on-failure -j "$(nproc)" ;;
  bench) install_missing; configure_and_build ON; shift; bench "$@" ;;
  build) install_missing; configure_and_build OFF ;;
  *) echo "usage: $0 run|test|bench|build" >&2; exit 2 ;;
esac
