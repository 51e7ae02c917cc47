#!/usr/bin/env bash
# Installs what is missing, builds, and starts the instructor program.
set -euo pipefail
cd "$(dirname "$0")/.."

usage() {
  cat <<'EOF'
usage: scripts/run.sh [vottle] [--simulated-base] [--web-sim]
       scripts/run.sh scorva [--course "<name>"] [--web-sim]
       scripts/run.sh pontivo [--sim [--canvas "<spec>" ...]]
       scripts/run.sh pontivo-admin [--sim]
       scripts/run.sh --help

Installs what is missing, builds the program and starts it.
  vottle            the instructor program (the default)
  --simulated-base  a simulated base station in place of the USB one
  --web-sim         beside a simulated web polling service (webpolling-sim), whose CA it
                    trusts; its console takes commands written to the file it names
  scorva            the gradebook (while coursesystem-sim runs, the Pontivo that its Export
                    and Sync start trusts the simulator's CA)
  --course <name>   open that course at once (its folder name or its shown name)
  --web-sim         (scorva) beside the simulated web registration service, whose hosts and CA
                    it takes from "Resources/Installation.ini" (written where none are set)
  pontivo           the course-system sync program
  --sim             beside a simulated campus (coursesystem-sim), whose CA it trusts
  --canvas <spec>   (with --sim) how the simulated Canvas grades, as its console's "canvas"
                    takes it, e.g. "1013 501 grading=pass_fail"
  pontivo-admin     the administrator's set-up wizard of the sync program
  --sim             trust the simulated campus's CA (start the simulator yourself, see the
                    README) and, where the shipped "Config.xml" stands, a trial one naming it
EOF
}

# Refuses what it does not know before installing or building anything, so a mistyped
# program or option never starts the instructor program on the real base.
fail() {
  echo "scripts/run.sh: $1" >&2
  usage >&2
  exit 2
}

for arg in "$@"; do
  case "$arg" in
    -h|--help) usage; exit 0 ;;
  esac
done

program=Vottle
case "${1:-}" in
  vottle|Vottle) shift ;;
  scorva|Scorva) program=Scorva; shift ;;
  pontivo|Pontivo) program=Pontivo; shift ;;
  pontivo-admin|PontivoAdmin) program=PontivoAdmin; shift ;;
  ''|-*) ;;
  *) fail "unknown program \"$1\"" ;;
esac

program_args=()
sim_args=()
web_sim=0
while [ $# -gt 0 ]; do
  case "$program:$1" in
    Vottle:--simulated-base) program_args+=("$1") ;;
    Vottle:--web-sim | Scorva:--web-sim) web_sim=1 ;;
    Pontivo:--sim|PontivoAdmin:--sim) program_args+=("$1") ;;
    Pontivo:--canvas)
      { [ $# -ge 2 ] && [ -n "$2" ]; } || fail "--canvas needs the simulator's text"
      sim_args+=("$1" "$2")
      shift ;;
    Scorva:--course)
      { [ $# -ge 2 ] && [ -n "$2" ]; } || fail "--course needs the course's name"
      program_args+=("$1" "$2")
      shift ;;
    *) fail "unknown argument \"$1\" for $program" ;;
  esac
  shift
done
if [ "${RUN_SH_CHECK_ONLY:-}" = 1 ]; then
  # For the script's own test: the arguments were accepted; nothing is installed or built.
  echo "$program ${program_args[*]}${sim_args[*]:+ (sim: ${sim_args[*]})}$([ "$web_sim" = 1 ] && echo ' (web-sim)')"
  exit 0
fi

# Where coursesystem-sim writes its CA certificate while it runs (its runtime folder).
sim_ca_file() {
  if [ -n "${XDG_RUNTIME_DIR:-}" ]; then runtime="$XDG_RUNTIME_DIR/classroom"; else runtime="/tmp/classroom-$(id -u)"; fi
  echo "$runtime/coursesystem-sim/test-ca.pem"
}

# Scorva starts Pontivo for Export and Sync: while the simulated campus runs, that Pontivo
# trusts its CA as `scripts/run.sh pontivo --sim` does (only then: a real campus's own
# certificate is never checked against the simulator's).
trust_running_sim() {
  local ca
  ca=$(sim_ca_file)
  if [ -z "${PONTIVO_CA_FILE:-}" ] && [ -f "$ca" ]; then
    PONTIVO_CA_FILE="$ca"
    export PONTIVO_CA_FILE
    echo "The simulated campus runs: the Pontivo that Scorva starts trusts its CA ($ca)."
  fi
}

bash scripts/install-deps.sh
bash scripts/install-udev-rule.sh || echo "Could not install the base station's udev rule (see README)."
# Configured once; from then on the build re-runs CMake itself when a CMakeLists changes.
[ -f build/build.ninja ] || cmake --preset default >/dev/null
# Only the program and what it needs at run time (its plug-ins and pictures come with it) and
# the console of the simulated base station; tests, benchmarks and fuzz targets are built by
# `cmake --build --preset default`.
if [ "$program" = Scorva ] && [ "$web_sim" = 1 ]; then
  # The simulated web registration service: it writes the registration hosts and its CA file
  # into "Resources/Installation.ini" where none are set (a fixed port keeps them valid), and
  # ends with Scorva. Its console reads a pipe: "register 1482CB5D S1 Ann Lee" registers a
  # remote as a student does online.
  cmake --build --preset default --target Scorva webpolling-sim
  log=$(mktemp)
  console_dir=$(mktemp -d)
  console="$console_dir/console"
  mkfifo -m 600 "$console"
  exec 3<>"$console"
  build/tools/webpolling-sim/webpolling-sim --port "${VOTTLE_WEB_SIM_PORT:-47444}" --setup build/bin \
    < "$console" > >(tee "$log") 2>&1 &
  sim=$!
  trap 'kill "$sim" 2>/dev/null || true; exec 3>&-; rm -rf "$log" "$console_dir"' EXIT
  for _ in $(seq 100); do grep -q '^Set-up: registration host' "$log" && break; sleep 0.1; done
  echo "Students register online with: echo 'register 1482CB5D S1 Ann Lee' > $console   (echo help > $console lists the commands)"
  trust_running_sim
  build/bin/Scorva "${program_args[@]}"
  exit $?
fi
if [ "$program" = Scorva ]; then
  cmake --build --preset default --target Scorva Pontivo
  trust_running_sim
  # A first run, with no course yet, receives the sample course.
  exec build/bin/Scorva "${program_args[@]}"
fi
if [ "$program" = Pontivo ]; then
  # Vottle and Scorva too: Pontivo checks that they stand beside it and hands back to Scorva.
  cmake --build --preset default --target Pontivo Vottle Scorva coursesystem-sim
  if [ "${#program_args[@]}" -eq 0 ]; then
    exec build/bin/Pontivo
  fi
  # The simulated campus: its entries go into the program folder where none are, Pontivo
  # trusts only its throw-away CA, and it ends with Pontivo.
  # The shipped default "Config.xml" makes way for the simulator's, which names its middleware;
  # a fixed port keeps the addresses it writes valid from one trial to the next.
  cmp -s sync/Config.xml build/bin/Config.xml && rm -f build/bin/Config.xml
  # Its console reads a pipe: "canvas 1013 501 grading=pass_fail" sets how Canvas grades.
  log=$(mktemp)
  console_dir=$(mktemp -d)
  console="$console_dir/console"
  mkfifo -m 600 "$console"
  exec 3<>"$console"
  build/tools/coursesystem-sim/coursesystem-sim --port "${PONTIVO_SIM_PORT:-47443}" --setup build/bin \
    --d2l-callback-port "${PONTIVO_D2L_CALLBACK_PORT:-9080}" ${sim_args[@]+"${sim_args[@]}"} \
    < "$console" > >(tee "$log") 2>&1 &
  sim=$!
  trap 'kill "$sim" 2>/dev/null || true; exec 3>&-; rm -rf "$log" "$console_dir"' EXIT
  for _ in $(seq 100); do grep -q '^CA certificate: ' "$log" && break; sleep 0.1; done
  echo "The simulated campus takes commands with: echo 'canvas 1013 501 grading=pass_fail' > $console   (echo help > $console lists the commands)"
  PONTIVO_CA_FILE=$(sed -n 's/^CA certificate: //p' "$log")
  export PONTIVO_CA_FILE
  build/bin/Pontivo
  exit $?
fi
if [ "$program" = PontivoAdmin ]; then
  # It writes "Pontivo.xml" into the program folder, where Pontivo and Scorva read it.
  cmake --build --preset default --target PontivoAdmin Pontivo coursesystem-sim
  if [ "${#program_args[@]}" -gt 0 ]; then
    # The same options whether or not `scripts/run.sh pontivo --sim` ran first (its simulator
    # writes a "Config.xml" of its own); an installation's own file is left alone.
    bash scripts/wizard-trial-config.sh build/bin sync/Config.xml "${PONTIVO_SIM_PORT:-47443}" \
      "${PONTIVO_D2L_CALLBACK_PORT:-9080}"
    # The simulator writes its CA here each time it starts; the wizard reads it at each check.
    PONTIVO_CA_FILE=$(sim_ca_file)
    export PONTIVO_CA_FILE
  fi
  exec build/bin/PontivoAdmin
fi
# Scorva too: the instructor program's "Open Scorva" starts it from the same folder.
cmake --build --preset default --target Vottle Scorva basestation-console

if [ -x build/bin/Vottle ] && [ "$web_sim" = 1 ]; then
  # The simulated web polling service: it writes "Resources/Web_Voting_Config.Xml" naming it
  # where none is (a fixed port keeps that file valid from one trial to the next), Vottle
  # trusts only its throw-away CA, and it ends with Vottle. Its console reads a pipe.
  cmake --build --preset default --target webpolling-sim
  log=$(mktemp)
  console_dir=$(mktemp -d)
  console="$console_dir/console"
  mkfifo -m 600 "$console"
  exec 3<>"$console"
  build/tools/webpolling-sim/webpolling-sim --port "${VOTTLE_WEB_SIM_PORT:-47444}" --setup build/bin \
    --students "${VOTTLE_WEB_SIM_STUDENTS:-12}" < "$console" > >(tee "$log") 2>&1 &
  sim=$!
  trap 'kill "$sim" 2>/dev/null || true; exec 3>&-; rm -rf "$log" "$console_dir"' EXIT
  for _ in $(seq 100); do grep -q '^CA certificate: ' "$log" && break; sleep 0.1; done
  VOTTLE_CA_FILE=$(sed -n 's/^CA certificate: //p' "$log")
  VOTTLE_WEB_CONFIG_URL=$(sed -n 's/^Settings download: //p' "$log")
  export VOTTLE_CA_FILE VOTTLE_WEB_CONFIG_URL
  echo "Web students answer with: echo 'answerall A B' > $console   (echo help > $console lists the commands)"
  build/bin/Vottle "${program_args[@]}"
  exit $?
fi
if [ -x build/bin/Vottle ]; then
  # Courses are made with the chooser's New button, in the user's data folder.
  exec build/bin/Vottle "${program_args[@]}"
else
  echo "Built. The instructor program is not part of the build yet."
fi
