#!/bin/sh
# What an installation adds for the desktop, checked by the desktops' own tools: entry, AppStream data, manual page.
#
# The manual page must also name every option of --help.
# Usage: tests/desktop_files_test.sh SOURCE_FOLDER PROGRAM (exit 77, skipped, when no checker is at hand)
set -eu
source=$1
program=$2
checked=0
failed=0

# A checker passes when it says nothing at all.
silent() {
    what=$1
    shift
    if ! output=$("$@" 2>&1) || [ -n "$output" ]; then
        echo "FAILED: $what"
        echo "$output"
        failed=1
    fi
}

if command -v desktop-file-validate >/dev/null 2>&1; then
    silent "desktop-file-validate" desktop-file-validate "$source/dist/zaldor.desktop"
    checked=$((checked + 1))
fi
if command -v appstreamcli >/dev/null 2>&1; then
    if ! output=$(appstreamcli validate --no-net "$source"/dist/*.metainfo.xml 2>&1); then
        echo "FAILED: appstreamcli validate"
        echo "$output"
        failed=1
    fi
    checked=$((checked + 1))
fi
if command -v groff >/dev/null 2>&1; then
    silent "groff -man -ww -z" env LC_ALL=C.UTF-8 groff -man -ww -z "$source/dist/zaldor.6"
    checked=$((checked + 1))
fi
for option in $("$program" --help | grep -o -- '--[a-z]*' | sort -u); do
    escaped=$(echo "$option" | sed 's/-/\\\\-/g')
    if ! grep -q -- "$escaped" "$source/dist/zaldor.6"; then
        echo "FAILED: the manual page does not name $option"
        failed=1
    fi
done

[ "$failed" = 0 ] || exit 1
if [ "$checked" = 0 ]; then
    echo "skipped: no desktop-file-validate, appstreamcli or groff (apt-get install desktop-file-utils appstream groff)"
    exit 77
fi
echo "the desktop entry, AppStream data and manual page pass ($checked checkers)"
