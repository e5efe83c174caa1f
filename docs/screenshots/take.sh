#!/usr/bin/env bash
# Takes the README's screenshots: starts the program under a virtual X server with a
# fresh home, types the address of a small site served on 127.0.0.1 into the address
# box, presses Enter, and captures the screen during the crawl and after it; then
# clicks three nodes of the analysis tree and captures each view: the URL list (a
# grid), the HTTP status summary (a chart above its grid) and the 500-599 status
# list (an empty view); then the dashboard, switches to English, captures the dashboard
# again and the to-do list, double-clicks the first row of the URL list and captures
# three pages of its details (link info, H tag distribution,
# source code). The positions are those of the window on a 1600x1000 screen.
# Usage: docs/screenshots/take.sh [build dir]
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
  sleep 3
  import -window root -crop 1280x800+0+0 +repage "$3/crawl-progress.png"
  sleep 40
  import -window root -crop 1280x800+0+0 +repage "$3/crawl-finished.png"
  out=$3
  shot() { python3 "$out/xtype.py" click "$1" "$2"; sleep 4; import -window root -crop 1280x800+0+0 +repage "$out/$3"; }
  shot 60 134 views-grid.png
  shot 80 148 views-chart.png
  shot 110 218 views-empty.png
  # The dashboard in German, then in English after a click on the English button, and
  # the to-do list.
  shot 50 106 dashboard-de.png
  shot ${EN_X:-1230} ${EN_Y:-15} dashboard-en.png
  shot 50 120 todo-en.png
  # The details of the URL list'"'"'s first row, in English: three of its pages.
  python3 "$out/xtype.py" click 60 134
  sleep 3
  python3 "$out/xtype.py" dblclick 420 202
  sleep 5
  import -window root -crop 1280x800+0+0 +repage "$out/details-link-info.png"
  shot 60 168 details-headings.png
  shot 60 391 details-source.png
  kill $app
' _ "$work" "$build" "$here" "$port"
echo "written: $here/crawl-progress.png $here/crawl-finished.png $here/views-{grid,chart,empty}.png" \
     "$here/dashboard-{de,en}.png $here/todo-en.png $here/details-{link-info,headings,source}.png"
