#!/usr/bin/env bash
# Takes the dashboard and the to-do list after a crawl of the small demo site on
# 127.0.0.1: the dashboard as the crawl's end shows it, the same in English after a
# click on the English language button, and the to-do list after a click on its node
# (the second root node of the tree). Positions are those of the window on a 1600x1000
# screen. Usage: docs/screenshots/take-dashboard.sh [build dir]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${1:-$root/build}
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT

python3 "$here/demo_site.py" "$work/site" > "$work/port" &
for _ in $(seq 50); do [[ -s "$work/port" ]] && break; sleep 0.1; done
port=$(cat "$work/port")
mkdir -p "$work/home/Documents"

xvfb-run -a -s "-screen 0 1600x1000x24" bash -c '
  set -e
  HOME="$1/home" XDG_CONFIG_HOME="$1/home/.config" TMPDIR="$1" "$2/bin/ovelmark" &
  app=$!
  sleep 6
  python3 "$3/xtype.py" move 800 500
  python3 "$3/xtype.py" type "http://127.0.0.1:$4/"
  python3 "$3/xtype.py" key Return
  sleep 45
  import -window root -crop 1280x800+0+0 +repage "$3/dashboard-de.png"
  python3 "$3/xtype.py" click ${EN_X:-1230} ${EN_Y:-15}
  sleep 4
  import -window root -crop 1280x800+0+0 +repage "$3/dashboard-en.png"
  python3 "$3/xtype.py" click ${TODO_X:-50} ${TODO_Y:-120}
  sleep 4
  import -window root -crop 1280x800+0+0 +repage "$3/todo-en.png"
  kill $app
' _ "$work" "$build" "$here" "$port"
echo "written: $here/dashboard-de.png $here/dashboard-en.png $here/todo-en.png"
