#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test headless.
# Under CI (CI=true) warnings are errors. PRESET=<name> picks another preset; PRESET=fuzz
# installs clang and builds the libFuzzer targets (which are run by hand, not by CTest);
# PRESET=asan runs the suite once, under AddressSanitizer and UBSan; PRESET=tsan builds the
# script engine's tests only and runs them once under ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."

preset=default
[ "${CI:-}" = "true" ] && preset=ci
[ -n "${PRESET:-}" ] && preset=$PRESET

if [ "$preset" = fuzz ]; then
  bash scripts/install-deps.sh --fuzz
else
  bash scripts/install-deps.sh
fi

cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset"
[ "$preset" = fuzz ] && exit 0
export QT_QPA_PLATFORM=offscreen
ctest --preset "$preset"
# The sanitizers look for faults of memory and undefined behaviour, which the locale does not
# change: the asan run stops here, and the second pass is left to the plain build, which
# keeps CI (both runs) at about half an hour.
case "$preset" in asan | tsan) exit 0 ;; esac
# Once more under a locale with a comma decimal and its own case rules: numbers written and
# read, and names compared, must not follow the user's locale.
LC_ALL=tr_TR.UTF-8 ctest --preset "$preset" --label-exclude scripts
