#!/usr/bin/env bash
# Installs the Debian packages the build, the programs and the tests need.
# Idempotent: installs only what is missing and says nothing when all is there.
#   --fuzz   also what the `fuzz` preset needs (clang and its libFuzzer and sanitizer runtimes);
#            scripts/test.sh passes it when PRESET=fuzz.
set -euo pipefail

fuzz=0
for arg in "$@"; do
  case "$arg" in
    --fuzz) fuzz=1 ;;
    *) echo "usage: scripts/install-deps.sh [--fuzz]" >&2; exit 2 ;;
  esac
done

packages=(
  build-essential cmake ninja-build ccache pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins
  libcurl4-openssl-dev libssl-dev qtkeychain-qt6-dev libxxhash-dev
  libhidapi-dev libudev-dev
  liblua5.4-dev
  libboost-context-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libx11-dev libxrandr-dev libxext-dev
  xvfb xauth
  fonts-dejavu-core fonts-dejavu-extra
  locales
)
if [ "$fuzz" = 1 ]; then
  packages+=(clang libclang-rt-dev)
fi

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  sudo="sudo"
fi

# Locales the tests run under, so they can check that number formatting and case rules ignore
# the locale: a comma-decimal one (de_DE) and one with its own case rules and a comma decimal
# (tr_TR, where "i" upper-cases to a dotted capital); scripts/test.sh runs the suite under it.
ensure_test_locale() { # ensure_test_locale de_DE
  local name=$1
  locale -a 2>/dev/null | grep -qi "^${name}\.utf-\?8$" && return 0
  [ -f /etc/locale.gen ] || return 0
  $sudo sed -i "s/^# *${name}.UTF-8 UTF-8/${name}.UTF-8 UTF-8/" /etc/locale.gen
  grep -q "^${name}.UTF-8 UTF-8" /etc/locale.gen || echo "${name}.UTF-8 UTF-8" | $sudo tee -a /etc/locale.gen >/dev/null
  $sudo locale-gen >/dev/null
}

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
ensure_test_locale de_DE
ensure_test_locale tr_TR
