#!/usr/bin/env bash
# Test programs keep their files in folders of their own: run with fresh per-user folders
# (runtime, state, data, config, cache, and a home), each given test program must leave them
# all empty, also after tests that take named mutexes and save settings files.
#   private-places.sh <test program> <gtest filter> [<test program> <gtest filter> ...]
set -u
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
while [ $# -ge 2 ]; do
  program=$1 filter=$2
  shift 2
  user="$work/$(basename "$program")"
  mkdir -p "$user"/{runtime,state,data,config,cache,home}
  chmod 700 "$user/runtime"
  if ! env HOME="$user/home" XDG_RUNTIME_DIR="$user/runtime" XDG_STATE_HOME="$user/state" XDG_DATA_HOME="$user/data" \
      XDG_CONFIG_HOME="$user/config" XDG_CACHE_HOME="$user/cache" QT_QPA_PLATFORM=offscreen \
      "$program" --gtest_filter="$filter" > "$user.log" 2>&1; then
    tail -20 "$user.log"
    echo "FAIL: $(basename "$program") $filter did not pass"
    failures=$((failures + 1))
  fi
  left=$(find "$user" -mindepth 2 | head -20)
  if [ -n "$left" ]; then
    echo "FAIL: $(basename "$program") $filter wrote into the user's folders:"
    echo "$left"
    failures=$((failures + 1))
  fi
done
[ "$failures" -eq 0 ] && echo "private places: ok"
exit $((failures > 0))
