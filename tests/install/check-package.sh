#!/bin/sh
# check-package.sh CPACK BUILD_DIR
# Builds the .deb of BUILD_DIR in a scratch folder and has Debian's checker,
# lintian, read it: no error, no warning, no informational tag. Skipped
# (77) where lintian is not installed.
set -eu
cpack=$1 build=$2

command -v lintian >/dev/null || { echo "lintian is not installed"; exit 77; }

out=$(mktemp -d "${TMPDIR:-/tmp}/infotest-package.XXXXXX")
trap 'rm -rf "$out"' EXIT
"$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1 \
    || { cat "$out/cpack.log" >&2; echo "FAIL: cpack" >&2; exit 1; }
set -- "$out"/*.deb
[ $# -eq 1 ] && [ -f "$1" ] || { echo "FAIL: cpack made no single .deb: $*" >&2; exit 1; }

# The menu entries infotest-classroom writes under /usr/local are the
# administrator's: no maintainer script of the package touches them.
dpkg-deb -e "$1" "$out/control"
for script in "$out/control"/*; do
    case ${script##*/} in control|md5sums|conffiles|shlibs|triggers) continue ;; esac
    ! grep -q /usr/local "$script" || { echo "FAIL: ${script##*/} touches /usr/local" >&2; exit 1; }
done

# Pedantic tags are shown to the reader but do not fail the test.
status=0
report=$(lintian --fail-on error,warning,info --info --pedantic "$1" 2>&1) || status=$?
printf '%s\n' "$report" | grep -v '^running with root privileges' || true
[ "$status" -eq 0 ] || { echo "FAIL: lintian finds fault with $(basename "$1")" >&2; exit 1; }
echo "lintian OK: $(basename "$1")"
