#!/bin/sh
# Runs a command with DISPLAY set to a new Xvfb server on a free display number (Xvfb picks
# it and reports it through -displayfd), and stops the server afterwards. The screen is
# $XVFB_SCREEN (default 1024x768x24). Exits with the command's status.
set -u
if ! command -v Xvfb >/dev/null 2>&1; then
    echo "with-xvfb: Xvfb is not installed (scripts/install-deps.sh installs it)" >&2
    exit 1
fi
dir=$(mktemp -d) || exit 1
Xvfb -displayfd 3 -screen 0 "${XVFB_SCREEN:-1024x768x24}" -nolisten tcp -noreset 3>"$dir/display" 2>"$dir/xvfb.log" &
pid=$!
cleanup() {
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    rm -rf "$dir"
}
trap cleanup EXIT INT TERM
i=0
while [ ! -s "$dir/display" ]; do
    if ! kill -0 "$pid" 2>/dev/null || [ "$i" -ge 200 ]; then
        echo "with-xvfb: Xvfb did not start" >&2
        cat "$dir/xvfb.log" >&2
        exit 1
    fi
    i=$((i + 1))
    sleep 0.05
done
display=$(head -n 1 "$dir/display")
DISPLAY=":$display" "$@"
status=$?
exit "$status"
