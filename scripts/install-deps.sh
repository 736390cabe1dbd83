#!/usr/bin/env bash
# Installs every Debian package that the build, the tests and the demo need.
# Non-interactive and idempotent: packages already present are left alone.
set -euo pipefail

packages=(
  # build
  build-essential cmake ninja-build ccache pkg-config clang clang-format lld
  libclang-rt-14-dev
  # libraries
  qt6-base-dev qt6-base-dev-tools qt6-charts-dev libqt6opengl6-dev libqt6svg6
  libgl-dev libssl-dev libkrb5-dev nlohmann-json3-dev libspdlog-dev libfmt-dev
  libkainjow-mustache-dev iso-codes
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev libldap-dev xvfb xauth
  # the throw-away domain controller and its clients
  samba-ad-dc samba-ad-provision samba-dsdb-modules winbind python3-samba
  krb5-user ldap-utils dnsutils libsasl2-modules-gssapi-mit iproute2 util-linux
  procps openssl
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"

# Keep the distribution's own Samba services from starting during the install.
added_policy=0
if [ ! -e /usr/sbin/policy-rc.d ]; then
  printf '#!/bin/sh\nexit 101\n' | $sudo tee /usr/sbin/policy-rc.d >/dev/null
  $sudo chmod +x /usr/sbin/policy-rc.d
  added_policy=1
fi
trap '[ $added_policy -eq 1 ] && $sudo rm -f /usr/sbin/policy-rc.d' EXIT

export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
