#!/usr/bin/env bash
# Checks a built package: lintian (no error allowed; the warnings left are
# explained in the README), its AppStream metainfo and its desktop entry.
set -euo pipefail
deb=$1
[ -f "$deb" ] || { echo "package-check: no package $deb" >&2; exit 1; }
echo "== $(basename "$deb"): $(du -k "$deb" | cut -f1) KiB"
dpkg-deb --field "$deb" Depends Recommends

echo "== lintian"
# lintian exits non-zero on errors only (its default --fail-on=error).
lintian --allow-root --info --display-experimental "$deb"

echo "== AppStream metainfo and desktop entry"
unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked"
# --no-net: the screenshots are published with the project's page, not here.
appstreamcli validate --no-net "$unpacked"/usr/share/metainfo/*.metainfo.xml
desktop-file-validate "$unpacked"/usr/share/applications/courseshell.desktop
echo "package-check: passed"
