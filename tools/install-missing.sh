#!/usr/bin/env bash
# Installs those of the Debian packages named on the command line that are
# missing, so a second run costs nothing.
#   install-missing.sh NAME PACKAGE...     (NAME prefixes the messages)
set -euo pipefail
name=$1
shift

missing=()
for p in "$@"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "$name: all $# packages present"
  exit 0
fi

echo "$name: installing ${missing[*]}"
if [ "$(id -u)" -ne 0 ]; then
  echo "$name: run as root (or install the packages above with sudo)" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get -o DPkg::Lock::Timeout=600 update -q
apt-get -o DPkg::Lock::Timeout=600 install -y -q --no-install-recommends "${missing[@]}"
echo "$name: done"
