#!/usr/bin/env bash
# build.sh run   - install what is missing, build and start the program
# build.sh test  - the same set-up, then the whole test suite (CTest)
# build.sh bench - the same set-up, then the benchmark (on a private X server
#                  of its own when no display is set, and offscreen)
# build.sh build - the set-up and the build only
set -euo pipefail
cd "$(dirname "$0")"

# Debian packages the build, the tests and the program need at run time.
packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-svg-dev libqt6svg6 qt6-translations-l10n
  fonts-liberation
  desktop-file-utils appstream dpkg-dev file
  xvfb
)

install_missing() {
  local missing=()
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  "${sudo[@]}" apt-get update
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
}

build_dir=${BUILD_DIR:-build}
configure_and_build() {
  cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo}
  cmake --build "$build_dir"
}

# The benchmark measures on the X platform too: without a display it starts
# a private Xvfb for the run and stops it afterwards.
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
  [ -z "$xvfb_pid" ] || kill "$xvfb_pid"
  return $rc
}

cmd=${1:-run}
case "$cmd" in
  run)   install_missing; configure_and_build; exec "$build_dir/app/infotest" ;;
  test)  install_missing; configure_and_build
         ctest --test-dir "$build_dir" --output-on-failure -j "$(nproc)" ;;
  bench) install_missing; configure_and_build; shift; bench "$@" ;;
  build) install_missing; configure_and_build ;;
  *) echo "usage: $0 run|test|bench|build" >&2; exit 2 ;;
esac
