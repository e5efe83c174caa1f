#!/usr/bin/env bash
# Takes the README's screenshots of the URL detail view: crawls the small site of
# demo_site.py under a virtual X server, opens the URL list, double-clicks its first
# row and captures three of its detail pages (link info, H tag
# distribution, source code). Positions are those of the window on a 1600x1000 screen.
# Usage: docs/screenshots/take-details.sh [build dir]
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
  out=$3
  x() { python3 "$out/xtype.py" "$@"; }
  shot() { import -window root -crop 1280x800+0+0 +repage "$out/$1"; }
  x move 800 500
  x type "http://127.0.0.1:$4/"
  x key Return
  sleep 45
  x click 1258 15          # English
  sleep 1
  x click 60 134           # the URL list
  sleep 3
  x dblclick 420 202       # its first row
  sleep 5
  shot details-link-info.png
  x click 60 168           # H tag distribution
  sleep 2
  shot details-headings.png
  x click 60 391           # source code
  sleep 2
  shot details-source.png
  kill $app
' _ "$work" "$build" "$here" "$port"
echo "written: $here/details-{link-info,headings,source}.png"
