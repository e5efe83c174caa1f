#!/usr/bin/env bash
# Takes the main window in German (the default) and, after a click on the English
# language button, in English. Usage: docs/screenshots/take-language.sh [build dir]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${1:-$root/build}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home/Documents"

xvfb-run -a -s "-screen 0 1600x1000x24" bash -c '
  set -e
  HOME="$1/home" XDG_CONFIG_HOME="$1/home/.config" TMPDIR="$1" "$2/bin/ovelmark" &
  app=$!
  sleep 6
  import -window root -crop 1280x800+0+0 +repage "$3/main-de.png"
  python3 "$3/xtype.py" click ${EN_X:-1262} ${EN_Y:-12}
  sleep 2
  import -window root -crop 1280x800+0+0 +repage "$3/main-en.png"
  kill $app
' _ "$work" "$build" "$here"
echo "written: $here/main-de.png $here/main-en.png"
