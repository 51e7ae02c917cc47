#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test headless.
# Under CI (CI=true) warnings are errors. PRESET=<name> picks another preset; PRESET=fuzz
# installs clang and builds the libFuzzer targets (which are run by hand, not by CTest);
# PRESET=asan runs the suite once, under AddressSanitizer and UBSan (the tests that failed only
# by LeakSanitizer's tracer crashing at their exit are run once more); PRESET=tsan builds the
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

# LeakSanitizer's stop-the-world tracer now and then crashes as a test process exits, after
# every check has passed ("Tracer caught signal 11", "LeakSanitizer has encountered a fatal
# error"): a fault of the sanitizer's runtime under load, not of the program. Under the asan
# preset a run whose failures are all of that kind runs those tests once more; any other
# failure stands as it is.
only_tracer_crashes() {
  awk '
    function close_block() {
      if (open && tracer && passed && !failed) good++
      open = tracer = passed = failed = 0
    }
    /^ *Start +[0-9]+:/ || / Test +#[0-9]+: / { close_block() }
    / Test +#[0-9]+: .*\*\*\*Failed/ { open = 1; next }
    open && /LeakSanitizer has encountered a fatal error/ { tracer = 1 }
    open && /^\[  PASSED  \]/ { passed = 1 }
    open && /^\[  FAILED  \]/ { failed = 1 }
    / tests failed out of / { close_block(); for (i = 1; i <= NF; i++) if ($i == "tests" && $(i + 1) == "failed") total = $(i - 1) }
    END { close_block(); exit !(total > 0 && good == total) }
  ' "$1"
}
if [ "$preset" = asan ]; then
  log=$(mktemp)
  if ! ctest --preset "$preset" --output-log "$log"; then
    if only_tracer_crashes "$log"; then
      rm -f "$log"
      echo "Only LeakSanitizer's tracer crashed at a test's exit: running those tests once more"
      ctest --preset "$preset" --rerun-failed
    else
      rm -f "$log"
      exit 1
    fi
  fi
  rm -f "$log"
else
  ctest --preset "$preset"
fi
# The sanitizers look for faults of memory and undefined behaviour, which the locale does not
# change: the asan run stops here, and the second pass is left to the plain build, which
# keeps CI (both runs) at about half an hour.
case "$preset" in asan | tsan) exit 0 ;; esac
# Once more under a locale with a comma decimal and its own case rules: numbers written and
# read, and names compared, must not follow the user's locale.
LC_ALL=tr_TR.UTF-8 ctest --preset "$preset" --label-exclude scripts
