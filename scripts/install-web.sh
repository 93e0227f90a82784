#!/usr/bin/env bash
# Installs the preview editor page's npm packages (three.js for the page, playwright-core for the
# browser tests) from the lockfile into Programs/yurayu/Web/node_modules, when they are missing or
# older than the lockfile. Needs Node.js and npm; prints the line to run when they are missing.
set -euo pipefail
WEB="$(cd "$(dirname "${BASH_SOURCE[0]}")/../Programs/yurayu/Web" && pwd)"
if [ -f "$WEB/node_modules/.package-lock.json" ] && [ "$WEB/node_modules/.package-lock.json" -nt "$WEB/package-lock.json" ]; then
  exit 0
fi
if ! command -v npm >/dev/null 2>&1; then
  if [ "$(id -u)" -eq 0 ]; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq && apt-get install -y -qq --no-install-recommends nodejs npm >/dev/null
  else
    echo "npm is missing. Run:" >&2
    echo "  sudo apt-get install -y nodejs npm" >&2
    exit 1
  fi
fi
echo "Installing the editor page's npm packages (three, playwright-core) from the lockfile" >&2
(cd "$WEB" && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
