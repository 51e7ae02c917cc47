#!/usr/bin/env bash
# The install as a user gets it: `cmake --install <build> --prefix <temporary folder>`, then
# each program started from there (offscreen, course data in a temporary folder, the
# instructor program with the simulated base) and ended as `kill` ends it.
#   install-run.sh <build folder> <source folder>
set -u
build=$1
source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

if ! cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1; then
    cat "$work/install.log"
    echo "FAIL: cmake --install"
    exit 1
fi

# Only what the programs ship: the programs and their files, the plug-ins.
programs=(Vottle Scorva Pontivo PontivoAdmin)
while IFS= read -r file; do
    case "${file#"$prefix"/}" in
        bin/Vottle | bin/Scorva | bin/Pontivo | bin/PontivoAdmin | bin/Config.xml | bin/Scorva.plist) ;;
        bin/Resources/* | "bin/Vottle help/"*) ;;
        plugins/VottleHid.so | plugins/Capturo.so) ;;
        *) fail "not a shipped file: ${file#"$prefix"/}" ;;
    esac
done < <(find "$prefix" -type f)
cmp -s "$prefix/bin/Config.xml" "$source/sync/Config.xml" || fail "bin/Config.xml is not the program's default"
for program in "${programs[@]}"; do
    [ -x "$prefix/bin/$program" ] || fail "bin/$program is missing"
done

# No debug information in what ships.
for file in "$prefix"/bin/Vottle "$prefix"/bin/Scorva "$prefix"/bin/Pontivo "$prefix"/bin/PontivoAdmin "$prefix"/plugins/*.so; do
    if readelf -S "$file" 2>/dev/null | grep -q '\.debug_info'; then
        fail "${file#"$prefix"/} carries its debug information"
    fi
done

# Each program starts from the install and keeps running until it is told to end.
run=$work/run
mkdir -p "$run/runtime" && chmod 700 "$run/runtime"
for program in "${programs[@]}"; do
    args=()
    [ "$program" = Vottle ] && args=(--simulated-base)
    env -i PATH=/usr/bin:/bin HOME="$run/home" QT_QPA_PLATFORM=offscreen CLASSROOM_ROOT="$run/data" \
        XDG_RUNTIME_DIR="$run/runtime" XDG_CONFIG_HOME="$run/config" XDG_STATE_HOME="$run/state" \
        XDG_DATA_HOME="$run/share" XDG_CACHE_HOME="$run/cache" \
        "$prefix/bin/$program" "${args[@]}" >"$run/$program.out" 2>"$run/$program.err" &
    pid=$!
    sleep 3
    if ! kill -0 "$pid" 2>/dev/null; then
        wait "$pid"
        fail "$program ended by itself at start-up (exit code $?): $(head -c 500 "$run/$program.err")"
        continue
    fi
    kill -TERM "$pid"
    for _ in $(seq 50); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$pid" 2>/dev/null; then
        kill -KILL "$pid"
        fail "$program did not end when told to"
    fi
    wait "$pid" 2>/dev/null
    if [ "$program" = Vottle ] && ! grep -q "Using the simulated base station" "$run/$program.err"; then
        fail "Vottle did not take the simulated base: $(head -c 500 "$run/$program.err")"
    fi
    if grep -qi "plug-in\|cannot start" "$run/$program.err"; then
        fail "$program: $(grep -i "plug-in\|cannot start" "$run/$program.err" | head -3)"
    fi
done

[ "$failures" -eq 0 ] && echo "install: ok ($(du -sh "$prefix" | cut -f1))"
exit $((failures > 0))
