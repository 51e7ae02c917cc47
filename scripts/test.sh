#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test headless.
# Under CI (CI=true) warnings are errors.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

preset=default
[ "${CI:-}" = "true" ] && preset=ci
[ -n "${PRESET:-}" ] && preset=$PRESET

cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset"
export QT_QPA_PLATFORM=offscreen
ctest --preset "$preset"
