#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the demo need. Safe to run again.
#   install-deps.sh        everything (the test suite, the package)
#   install-deps.sh demo   only what the demo's build and run need
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config
  firebird3.0-server firebird3.0-server-core firebird3.0-utils firebird-dev libfbclient2
  qt6-base-dev qt6-translations-l10n
  libcurl4-openssl-dev zlib1g-dev libsimpleini-dev libssl-dev
  python3-pyftpdlib
)
if [ "${1:-}" != demo ]; then
  packages+=(
    libgtest-dev libgmock-dev
    pure-ftpd openssl xvfb poppler-utils man-db
    dpkg-dev
  )
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
# The Firebird server package asks for a SYSDBA password; the preseed keeps it quiet.
echo "firebird3.0-server shared/firebird/enabled boolean false" | $SUDO debconf-set-selections 2>/dev/null || true
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
