#!/usr/bin/env bash
# Installs the glTF validator (npm package gltf-validator) into a cache folder outside the tree,
# for the bake tests. Needs Node.js and npm; prints the command to run when they are missing.
set -euo pipefail

PREFIX="${YURAYU_NPM_PREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/yurayu/npm}"
if [ -f "$PREFIX/node_modules/gltf-validator/package.json" ]; then exit 0; fi
if ! command -v npm >/dev/null 2>&1; then
  if [ "$(id -u)" -eq 0 ]; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq nodejs npm >/dev/null
  else
    echo "  sudo apt-get install -y nodejs npm" >&2
    exit 1
  fi
fi
mkdir -p "$PREFIX"
npm install --silent --no-audit --no-fund --prefix "$PREFIX" gltf-validator@2.0.0-dev.3.10 >/dev/null
