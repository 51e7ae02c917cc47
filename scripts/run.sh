#!/usr/bin/env bash
# Installs what is missing, builds, and starts the instructor program.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
bash scripts/install-udev-rule.sh || echo "Could not install the base station's udev rule (see README)."
cmake --preset default >/dev/null
cmake --build --preset default

if [ -x build/instructor/Vottle ]; then
  # Courses are made with the chooser's New button, in the user's data folder.
  exec build/instructor/Vottle "$@"
else
  echo "Built. The instructor program is not part of the build yet."
fi
