#!/usr/bin/env bash
# Installs what `make package` and `make package-test` need on top of
# tools/setup.sh: the Debian packaging and checking tools, and mmdebstrap for
# the clean Debian root the package is tried in. Only missing ones.
set -euo pipefail

packages=(
  dpkg-dev fakeroot file binutils gzip
  lintian appstream desktop-file-utils
  mmdebstrap
)

exec bash "$(dirname "$0")/install-missing.sh" package-setup "${packages[@]}"
