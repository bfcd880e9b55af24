#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the program need,
# only those that are missing, so a second run costs nothing.
set -euo pipefail

packages=(
  cmake make g++ pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-tools-dev-tools
  qt6-webengine-dev qt6-multimedia-dev qt6-charts-dev qt6-translations-l10n
  libqt6sql6-sqlite libsqlite3-dev sqlite3
  mdbtools-dev mdbtools
  libgl-dev
  fonts-liberation fonts-dejavu-core fonts-sil-andika fonts-paratype
  xvfb xauth xdg-utils
  clang libclang-rt-14-dev
  libxlsxwriter-dev unzip
  poppler-utils tzdata strace
  postgresql-15 libpq-dev
)

exec bash "$(dirname "$0")/install-missing.sh" setup "${packages[@]}"
