#!/usr/bin/env bash
# scripts/run.sh refuses unknown programs and options (usage, exit 2) and answers --help
# (usage, exit 0) before it installs or builds anything; the arguments it accepts reach the
# program unchanged. RUN_SH_CHECK_ONLY=1 stops it after the arguments are read.
set -uo pipefail
run="$(dirname "$0")/../run.sh"
failures=0

expect() { # expect <exit code> <text the output holds> <arguments...>
  local code=$1 text=$2
  shift 2
  local out status
  out=$(RUN_SH_CHECK_ONLY=1 timeout 10 bash "$run" "$@" 2>&1)
  status=$?
  if [ "$status" != "$code" ] || [[ "$out" != *"$text"* ]]; then
    echo "FAIL: run.sh $* -> exit $status, output:"
    echo "$out" | sed 's/^/    /'
    echo "  expected exit $code and \"$text\""
    failures=$((failures + 1))
  fi
}

expect 0 "usage: scripts/run.sh" --help
expect 0 "usage: scripts/run.sh" -h
expect 0 "usage: scripts/run.sh" scorva --help
expect 2 'unknown program "gradebook"' gradebook
expect 2 "usage: scripts/run.sh" gradebook
expect 2 'unknown argument "--course" for Pontivo' pontivo --course A
expect 2 'unknown argument "--sim" for Vottle' --sim
expect 2 'unknown argument "--bogus" for Vottle' --bogus
expect 2 'unknown argument "--course" for Vottle' --course "Physics 101"
expect 2 'unknown argument "--simulated-base" for Scorva' scorva --simulated-base
expect 2 "--course needs the course's name" scorva --course
expect 2 "--course needs the course's name" scorva --course ""
expect 2 'unknown argument "extra" for Scorva' scorva --course A extra
expect 0 "Vottle " 
expect 0 "Vottle --simulated-base" --simulated-base
expect 0 "Vottle --simulated-base" vottle --simulated-base
expect 0 "Vottle --simulated-base (web-sim)" --simulated-base --web-sim
expect 0 "Scorva  (web-sim)" scorva --web-sim
expect 0 "Scorva --course Physics 101" scorva --course "Physics 101"
expect 0 "Pontivo " pontivo
expect 0 "Pontivo --sim" pontivo --sim
expect 0 'Pontivo --sim (sim: --canvas 1013 "Quiz 1" grading=pass_fail)' pontivo --sim --canvas '1013 "Quiz 1" grading=pass_fail'
expect 2 "--canvas needs the simulator's text" pontivo --sim --canvas
expect 0 "PontivoAdmin " pontivo-admin
expect 0 "PontivoAdmin --sim" pontivo-admin --sim
expect 2 'unknown argument "--course" for PontivoAdmin' pontivo-admin --course A

[ "$failures" -eq 0 ] && echo "run.sh arguments: all cases pass"
exit $((failures > 0))
