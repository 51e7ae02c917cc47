#!/usr/bin/env bash
# Gives the program folder's "Config.xml" the options of a trial of the set-up wizard against
# the simulated campus: single sign-on offered for Moodle and the Canvas universal token
# offered. Where the shipped default stands (or none), a trial file naming the simulator on
# the port is written, as the simulator's own set-up would write it; one the simulator wrote
# (it names its middleware on 127.0.0.1) gains the two options where it has none of its own;
# any other "Config.xml" is the installation's own and stays as it is.
#   wizard-trial-config.sh <program folder> <shipped Config.xml> <port> <Desire2Learn callback port>
set -euo pipefail
folder=$1
shipped=$2
port=$3
callback=$4
config="$folder/Config.xml"

if [ ! -f "$config" ] || cmp -s "$shipped" "$config"; then
  callback_attribute=""
  [ "$callback" = 9080 ] || callback_attribute=" D2L_CallbackPort=\"$callback\""
  printf '<?xml version="1.0" encoding="UTF-8"?>\r\n<Config WebServiceURL_OLD="https://127.0.0.1:%s/middleware/Service.asmx" LMS_ConnectionTimeOut="30" ShowSavePasswordOption="TRUE" ShowPublishedCoursesOnly="TRUE" ActivateSSO="Moodle" ShowUniversalToken="True" WebCT="SC" D2L_appID="SimAppId0123456789abcd" D2L_appKey="SimAppKey-_0123456789ab"%s/>\r\n' \
    "$port" "$callback_attribute" > "$config.new"
  chmod 600 "$config.new"
  mv -f "$config.new" "$config"
  echo "Wrote a trial \"Config.xml\" naming the simulated campus on port $port."
  exit 0
fi
if ! grep -Eq '<Config [^>]*WebServiceURL_OLD="https?://127\.0\.0\.1:[0-9]+/middleware/Service\.asmx"' "$config"; then
  echo "\"$config\" is the installation's own: its options stay as they are."
  exit 0
fi
changed=0
if grep -q 'ActivateSSO=""' "$config"; then
  sed -i 's|ActivateSSO=""|ActivateSSO="Moodle"|' "$config"
  changed=1
elif ! grep -q 'ActivateSSO=' "$config"; then
  sed -i 's|<Config |<Config ActivateSSO="Moodle" |' "$config"
  changed=1
fi
if ! grep -q 'ShowUniversalToken=' "$config"; then
  sed -i 's|<Config |<Config ShowUniversalToken="True" |' "$config"
  changed=1
fi
[ "$changed" = 1 ] && echo "The simulated campus's \"Config.xml\" now offers single sign-on for Moodle and the Canvas universal token."
exit 0
