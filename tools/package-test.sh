#!/usr/bin/env bash
# `make package-test`: the package in BUILD installed on a clean Debian 12
# root as a user would install it, used from its menu entry, set up for a
# course shared by two users, and purged. The root lives in a temporary
# folder in BUILD and goes when the check ends.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-build}" && pwd)
began=$(date +%s)

debs=("$build"/courseshell_*.deb)
[ -f "${debs[0]}" ] || { echo "package-test: no package in $build: run make package" >&2; exit 1; }
deb=${debs[0]}
# Registers users through the program's own datasets, as its screens do.
writer=$build/tests/db_writer
[ -x "$writer" ] || { echo "package-test: $writer is missing" >&2; exit 1; }

work=$(mktemp -d "$build/package-test.XXXXXX")
chmod 0755 "$work"  # apt inside fetches as its own user
trap 'rm -rf --one-file-system "$work"' EXIT
cp "$deb" "$work/courseshell.deb"
cp "$writer" "$here/package-test/inside.sh" "$here/package-test/desktop.sh" "$work/"

# The tools of the check itself come with the root; the package brings the rest.
mmdebstrap --variant=apt --include=xvfb,xauth,x11-utils,xdotool,sqlite3,procps \
  --customize-hook="copy-in $work/courseshell.deb $work/db_writer $work/inside.sh $work/desktop.sh /tmp" \
  --customize-hook='chroot "$1" sh /tmp/inside.sh /tmp/courseshell.deb' \
  bookworm "$work/root" \
  "deb http://deb.debian.org/debian bookworm main" \
  "deb http://deb.debian.org/debian bookworm-updates main" \
  "deb http://deb.debian.org/debian-security bookworm-security main"

echo "package-test: passed in $(( $(date +%s) - began )) s"
