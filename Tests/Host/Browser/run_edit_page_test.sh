#!/bin/sh
# Runs edit_page_test.mjs; exits 77 (ctest's skip) when Node.js or Chromium is not installed, so
# a machine without a browser skips the test with the reason rather than failing it. Anything
# else missing (playwright-core, which build.sh installs from the lockfile) is a failure.
#   run_edit_page_test.sh YURAYU WORKDIR WEB_DIR
if ! command -v node >/dev/null 2>&1; then
  echo "skipped: Node.js is not installed (scripts/install-deps.sh installs nodejs)"
  exit 77
fi
if [ -z "$YURAYU_CHROMIUM" ] && ! command -v chromium >/dev/null 2>&1 && ! command -v chromium-browser >/dev/null 2>&1; then
  echo "skipped: Chromium is not installed (scripts/install-deps.sh installs chromium; or set YURAYU_CHROMIUM)"
  exit 77
fi
exec node "$(dirname "$0")/edit_page_test.mjs" "$@"
