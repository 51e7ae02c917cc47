#!/usr/bin/env bash
# Installs the udev rule that lets a desktop user open the USB base station without root
# (plugins/vottlehid/udev/70-vottlehid.rules into /etc/udev/rules.d) and, when udev runs,
# applies it to a base that is plugged in already. Idempotent and quiet when the rule is in
# place. Without udev running (a container, CI) it only copies the file.
set -euo pipefail
cd "$(dirname "$0")/.."

rule=plugins/vottlehid/udev/70-vottlehid.rules
target=/etc/udev/rules.d/70-vottlehid.rules
cmp -s "$rule" "$target" 2>/dev/null && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  sudo="sudo"
fi
$sudo mkdir -p /etc/udev/rules.d
$sudo install -m 0644 "$rule" "$target"
echo "Installed $target"
if command -v udevadm >/dev/null 2>&1 && [ -d /run/udev ]; then
  $sudo udevadm control --reload-rules || true
  $sudo udevadm trigger --subsystem-match=hidraw || true
  echo "Unplug and re-plug the base station if it was attached."
fi
