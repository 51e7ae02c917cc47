#!/usr/bin/env bash
# The set-up wizard's trial options in the program folder's "Config.xml", whichever of
# `scripts/run.sh pontivo --sim` (whose simulator writes its own file) and
# `scripts/run.sh pontivo-admin --sim` comes first; an installation's own file untouched.
set -u
here=$(cd "$(dirname "$0")/.." && pwd)
script="$here/wizard-trial-config.sh"
shipped="$here/../sync/Config.xml"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
crlf() { printf '%s\r\n' "$@"; }

# What the simulator's set-up writes (on port 47999, its Trusted URL on port 9187).
sim_config() {
  crlf '<?xml version="1.0" encoding="UTF-8"?>' \
    '<Config WebServiceURL_OLD="https://127.0.0.1:47999/middleware/Service.asmx" LMS_ConnectionTimeOut="30" ShowPublishedCoursesOnly="TRUE" ActivateSSO="" WebCT="SC" D2L_appID="SimAppId0123456789abcd" D2L_appKey="SimAppKey-_0123456789ab" D2L_CallbackPort="9187"/>'
}

# case | how the folder is before | callback port | attributes the file must hold after | ones it must not
check() {
  local name=$1 before=$2 callback=$3 want=$4 unwanted=$5
  local folder="$work/$name"
  mkdir -p "$folder"
  case "$before" in
    none) ;;
    shipped) cp "$shipped" "$folder/Config.xml" ;;
    sim) sim_config > "$folder/Config.xml" ;;
    sim-own) sim_config | sed 's|ActivateSSO=""|ActivateSSO="Sakai" ShowUniversalToken="False"|' > "$folder/Config.xml" ;;
    campus) crlf '<Config WebServiceURL_OLD="https://mw.example.edu/middleware/Service.asmx" ActivateSSO=""/>' > "$folder/Config.xml" ;;
  esac
  local original=""
  [ -f "$folder/Config.xml" ] && original=$(cat "$folder/Config.xml")
  bash "$script" "$folder" "$shipped" 47999 "$callback" > /dev/null || fail "$name: the script failed"
  local once
  once=$(cat "$folder/Config.xml")
  bash "$script" "$folder" "$shipped" 47999 "$callback" > /dev/null
  [ "$(cat "$folder/Config.xml")" = "$once" ] || fail "$name: a second run changed the file again"
  for attribute in $want; do
    grep -qF "$attribute" "$folder/Config.xml" || fail "$name: no $attribute in: $once"
  done
  for attribute in $unwanted; do
    grep -qF "$attribute" "$folder/Config.xml" && fail "$name: $attribute in: $once"
  done
  if [ "$before" = campus ] || [ "$before" = sim-own ]; then
    [ "$once" = "$original" ] || fail "$name: the file was changed: $once"
  fi
  if [ "$before" = sim ]; then
    [ "$once" = "$(sim_config | sed 's|ActivateSSO=""|ActivateSSO="Moodle"|; s|<Config |<Config ShowUniversalToken="True" |')" ] ||
      fail "$name: more than the two options changed: $once"
  fi
}

trial='WebServiceURL_OLD="https://127.0.0.1:47999/middleware/Service.asmx" ActivateSSO="Moodle" ShowUniversalToken="True" D2L_appID="SimAppId0123456789abcd"'
check none none 9080 "$trial" "D2L_CallbackPort"
check none-callback none 9187 "$trial D2L_CallbackPort=\"9187\"" ""
check shipped shipped 9080 "$trial" ""
check after-the-simulator sim 9187 'ActivateSSO="Moodle" ShowUniversalToken="True" D2L_CallbackPort="9187"' 'ActivateSSO=""'
check simulator-with-its-own-options sim-own 9187 'ActivateSSO="Sakai" ShowUniversalToken="False"' 'ActivateSSO="Moodle"'
check the-campus-own campus 9080 'ActivateSSO=""' 'ShowUniversalToken'

[ "$failures" -eq 0 ] && echo "wizard trial config: ok"
exit $((failures > 0))
