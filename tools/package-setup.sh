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

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "package-setup: all ${#packages[@]} packages present"
  exit 0
fi

echo "package-setup: installing ${missing[*]}"
if [ "$(id -u)" -ne 0 ]; then
  echo "package-setup: run as root (or install the packages above with sudo)" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get -o DPkg::Lock::Timeout=600 update -q
apt-get -o DPkg::Lock::Timeout=600 install -y -q --no-install-recommends "${missing[@]}"
echo "package-setup: done"
