#!/usr/bin/env bash
# Installs the Debian packages the build needs, when run as root; otherwise prints the command.
set -euo pipefail

PACKAGES=(cmake g++ ninja-build python3 pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  nlohmann-json3-dev libtinygltf-dev libcli11-dev libcairo2-dev libglm-dev
  libhwy-dev libwebp-dev libgif-dev libcpp-httplib-dev
  nodejs chromium) # the edit page end-to-end test: Node.js runs it (npm: install-web.sh), Chromium is the browser it drives

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  echo "Installing: ${missing[*]}" >&2
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
else
  echo "Missing packages. Run:" >&2
  echo "  sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi
