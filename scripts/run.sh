#!/usr/bin/env bash
# Installs what is missing, builds, and starts the instructor program.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
bash scripts/install-udev-rule.sh || echo "Could not install the base station's udev rule (see README)."
cmake --preset default >/dev/null
cmake --build --preset default

if [ -x build/instructor/Vottle ]; then
  # A first run has no course yet: give it one to open.
  classes="${CLASSROOM_ROOT:-${XDG_DATA_HOME:-$HOME/.local/share}/classroom}/Classes"
  [ -d "$classes" ] || mkdir -p "$classes/Sample Course/SessionData"
  exec build/instructor/Vottle "$@"
else
  echo "Built. The instructor program is not part of the build yet."
fi
