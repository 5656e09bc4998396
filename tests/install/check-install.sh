#!/bin/sh
# check-install.sh CMAKE BUILD_DIR SOURCE_DIR
# Installs BUILD_DIR into a scratch prefix and checks the installed files.
set -eu
cmake=$1 build=$2 src=$3
id=ru.school.infotest

fail() { echo "FAIL: $*" >&2; exit 1; }

# cmake --install copies what is built and builds nothing: make sure the
# installed targets are complete, whatever ctest was started after.
"$cmake" --build "$build" --target infotest infotest_icons infotest_docs infotest-results infotest_results_icons \
    infotest-server-setup infotest-deliver infotest-results-server

# A scratch root with the prefix under usr/, the layout appstreamcli expects.
root=$(mktemp -d "${TMPDIR:-/tmp}/infotest-install.XXXXXX")
trap 'rm -rf "$root"' EXIT
prefix=$root/usr
"$cmake" --install "$build" --prefix "$prefix" >/dev/null

# Exactly these files, nothing more (no build tools, no tests).
rid=$id.results
expected="bin/infotest
bin/infotest-classroom
bin/infotest-results
bin/infotest-server-setup
lib/systemd/system/infotest-deliver.service
lib/systemd/system/infotest-deliver.timer
lib/$(gcc -print-multiarch)/infotest/infotest-results-server.so
libexec/infotest/infotest-deliver
share/applications/$id.desktop
share/applications/$rid.desktop
share/doc/infotest/changelog.gz
share/doc/infotest/copyright
share/icons/hicolor/16x16/apps/$id.png
share/icons/hicolor/16x16/apps/$rid.png
share/icons/hicolor/32x32/apps/$id.png
share/icons/hicolor/32x32/apps/$rid.png
share/icons/hicolor/48x48/apps/$id.png
share/icons/hicolor/48x48/apps/$rid.png
share/icons/hicolor/scalable/apps/$rid.svg
share/icons/hicolor/scalable/apps/$id.svg
share/man/man1/infotest-classroom.1.gz
share/man/man1/infotest-results.1.gz
share/man/man1/infotest-server-setup.1.gz
share/man/man1/infotest.1.gz
share/metainfo/$id.metainfo.xml
share/metainfo/$rid.metainfo.xml"
actual=$(cd "$prefix" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
[ "$actual" = "$expected" ] || fail "installed files differ:
$(printf '%s\n' "$expected" > "$root/expected"; printf '%s\n' "$actual" | diff "$root/expected" - || true)"

[ -x "$prefix/bin/infotest" ] || fail "bin/infotest is not executable"
# The delivery job runs the installed delivery program as its own user.
grep -qx "ExecStart=/usr/libexec/infotest/infotest-deliver --spool /var/spool/infotest" \
    "$prefix/lib/systemd/system/infotest-deliver.service" || fail "the delivery job does not start the delivery program"
grep -qx "User=_infotest" "$prefix/lib/systemd/system/infotest-deliver.service" \
    || fail "the delivery job does not run as _infotest"
file -b "$prefix/bin/infotest" | grep -q '^ELF .*executable' \
    || fail "bin/infotest is not an ELF executable: $(file -b "$prefix/bin/infotest")"
# Installed programs carry no RPATH or RUNPATH: Qt is in the system's folders.
sh "$src/tests/install/check-runpath.sh" --none "$prefix/bin/infotest" >/dev/null \
    || fail "bin/infotest has a library search path"

cmp -s "$src/assets/infotest.svg" "$prefix/share/icons/hicolor/scalable/apps/$id.svg" \
    || fail "the scalable icon is not assets/infotest.svg"
for size in 16 32 48; do
    png="$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png"
    info=$(file -b "$png")
    case $info in
        "PNG image data, $size x $size,"*) ;;
        *) fail "${size}x${size} icon: $info" ;;
    esac
done

# The licence as Debian reads it: the text of LICENSE, each line indented
# and an empty one written as "." (lintian checks the rest of the format).
copyright=$prefix/share/doc/infotest/copyright
grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' "$copyright" \
    || fail "copyright is not in the machine-readable format"
sed -n 's/^Copyright: //p' "$copyright" | grep -qx "$(sed -n 's/^Copyright (c) //p' "$src/LICENSE")" \
    || fail "copyright does not name the holder of LICENSE"
sed -n '/^Permission is hereby granted/,$p' "$src/LICENSE" > "$root/licence"
sed -n '/^ Permission is hereby granted/,/^[^ ]/p' "$copyright" | sed 's/^ //; s/^\.$//' \
    | diff "$root/licence" - >&2 || fail "the licence text in copyright differs from LICENSE"
[ "$(zcat "$prefix/share/doc/infotest/changelog.gz" | sed -n '1s/^infotest (\([^)]*\)).*/\1/p')" \
  = "$(sed -n 's/.*<release version="\([^"]*\)".*/\1/p' "$prefix/share/metainfo/$id.metainfo.xml" | head -1)" ] \
    || fail "the changelog's newest version is not the metainfo's newest release"

# The menu entry: its own texts, and names that point at the installed files.
desktop="$prefix/share/applications/$id.desktop"
key() { sed -n "s/^$1=//p" "$desktop"; }
[ "$(key Name)" = "Тест по Информатике" ] || fail "Name=$(key Name)"
[ -n "$(key Comment)" ] || fail "no Comment"
[ "$(key Terminal)" = false ] || fail "Terminal=$(key Terminal)"
for category in Education ComputerScience; do
    case ";$(key Categories)" in
        *";$category;"*) ;;
        *) fail "Categories=$(key Categories) lacks $category" ;;
    esac
done
exec_cmd=$(key Exec | cut -d' ' -f1)
[ -x "$prefix/bin/$exec_cmd" ] || fail "Exec=$exec_cmd is not an installed program"
[ "$(key Icon)" = "$id" ] || fail "Icon=$(key Icon) does not name the installed icon $id"

# The metainfo: its id and launchable match the desktop entry's file name.
metainfo="$prefix/share/metainfo/$id.metainfo.xml"
grep -q "<id>$id</id>" "$metainfo" || fail "metainfo id is not $id"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" \
    || fail "metainfo launchable is not $id.desktop"

# The teacher's results program: its own entry, icon and metainfo.
results="$prefix/share/applications/$rid.desktop"
rkey() { sed -n "s/^$1=//p" "$results"; }
[ "$(rkey Name)" = "Результаты теста по информатике" ] || fail "results Name=$(rkey Name)"
[ "$(rkey Exec)" = "infotest-results %F" ] || fail "results Exec=$(rkey Exec)"
[ -x "$prefix/bin/infotest-results" ] || fail "bin/infotest-results is not executable"
[ -x "$prefix/bin/infotest-classroom" ] || fail "bin/infotest-classroom is not executable"
[ "$(rkey Icon)" = "$rid" ] || fail "results Icon=$(rkey Icon)"
cmp -s "$src/assets/itogi.svg" "$prefix/share/icons/hicolor/scalable/apps/$rid.svg" \
    || fail "the results program's icon is not assets/itogi.svg"
grep -q "<launchable type=\"desktop-id\">$rid.desktop</launchable>" "$prefix/share/metainfo/$rid.metainfo.xml" \
    || fail "results metainfo launchable is not $rid.desktop"

desktop-file-validate "$desktop" "$results" || fail "desktop-file-validate"
appstreamcli validate --no-net "$metainfo" "$prefix/share/metainfo/$rid.metainfo.xml" || fail "appstreamcli validate"
# The tree as a whole: the metainfo finds its desktop entry and icon.
appstreamcli validate-tree --no-net "$root" || fail "appstreamcli validate-tree"

echo "installed layout OK"
