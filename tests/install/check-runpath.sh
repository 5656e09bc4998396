#!/bin/sh
# check-runpath.sh [--none] ELF...
# Reads the dynamic section of each binary. An RPATH or RUNPATH entry that is
# empty or relative is searched from the current directory, so a library
# planted in the folder a pupil starts the program from would be loaded:
# every entry must be absolute or start at $ORIGIN. With --none, the binaries
# must have no RPATH or RUNPATH at all, as installed programs on Debian.
set -eu

fail() { echo "FAIL: $*" >&2; exit 1; }

none=false
if [ "${1-}" = --none ]; then
    none=true
    shift
fi
[ $# -gt 0 ] || fail "no binaries given"

for elf in "$@"; do
    dynamic=$(LC_ALL=C readelf -d "$elf") || fail "$elf: readelf failed"
    paths=$(printf '%s\n' "$dynamic" | sed -n 's/.*(R\(UN\)\{0,1\}PATH).*\[\(.*\)\]$/\2/p')
    [ -z "$paths" ] && continue
    $none && fail "$elf has a search path: $paths"
    printf '%s\n' "$paths" | tr ':' '\n' | while IFS= read -r entry; do
        case $entry in
            /*|'$ORIGIN'|'$ORIGIN/'*) ;;
            *) fail "$elf: search path entry '$entry' is not absolute (in '$paths')" ;;
        esac
    done
done
echo "search paths OK: $#"
